/*
 * One process-wide flag stands for the waiting send, so several refused in a row collapse into
 * one.
 */
#include "title/AvatarInfoSender.h"

#include "online/SocketManager.h"

namespace avatar {

namespace {
bool g_waiting = false;
}

void AvatarInfoSender::Send(SocketManager* manager) {
    g_waiting = true;
    Flush(manager);
}

void AvatarInfoSender::Flush(SocketManager* manager) {
    // With a null or busy manager the flag stays set.
    if (!g_waiting || !manager || !manager->IsEnableConnect()) return;
    manager->SendAvatarInfo();
    g_waiting = false;
}

bool AvatarInfoSender::IsWaiting() {
    return g_waiting;
}

void AvatarInfoSender::ResetForTesting() {
    g_waiting = false;
}

} // namespace avatar
