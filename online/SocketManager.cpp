#include "online/SocketManager.h"

#include "online/PacketBase.h"

#include <cstdlib>

class SocketManagerImpl : public eng::Ref {};

SocketManager* SocketManager::create() {
    return eng::autoreleased(new SocketManager(SocketManagerContext{}));
}

SocketManager* SocketManager::createWithContext(const SocketManagerContext& context) {
    return eng::autoreleased(new SocketManager(context));
}

void SocketManager::DefaultServerAddress(std::string& host, int& port) {
    host = MG_SERVER_HOST;
    port = MG_SERVER_PORT;
}

SocketManager::SocketManager(const SocketManagerContext& context) : context_(context) {}
SocketManager::~SocketManager() = default;

void SocketManager::MakeNewAccount() {}
void SocketManager::SendAvatarInfo() {}
void SocketManager::ReqCheckFriendID(const char*, SocketManagerDelegate*) {}
void SocketManager::AvatarReqInfo(const std::vector<std::string>&, SocketManagerDelegate*) {}
void SocketManager::SendScore(int, int, int) {}
void SocketManager::SendAppIconClick(int, int) {}
void SocketManager::ReqRanking(SocketManagerDelegate*) {}
void SocketManager::ReqEnableGameFeat() {}
void SocketManager::ReqEnableIMobileIconAd() {}
void SocketManager::ReqRefreshTime() {}
bool SocketManager::IsEnableConnect() const {
    return false;
}
