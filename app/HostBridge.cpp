/*
 * Keeps the one global host pointer and supplies fallback answers for host calls. A host that
 * overrides none of these has no text, counts every package as installed and restores no saved
 * copy; the remaining defaults here do nothing.
 */
#include "app/HostBridge.h"

namespace {
HostBridge* gHost = nullptr;
}

std::optional<std::string> HostBridge::LocalizedString(const std::string&, int) {
    return std::nullopt;
}
void HostBridge::SendTweetText(const char*, int) {}
void HostBridge::SelectViewAd(const std::string&) {}
void HostBridge::ShowPopupAdView(int) {}
void HostBridge::ShowIMobileIconAdView(bool, const std::string&, int, int, int) {}
void HostBridge::ShowHideIMobileIconAdView(bool) {}
bool HostBridge::IsInstalledApp(const char*) {
    return true;
}
void HostBridge::MoreGames(int) {}
void HostBridge::OpenURL(const std::string&) {}
void HostBridge::PlayEffectAsync(int, const std::string&) {}
void HostBridge::PlayBackgroundMusicAsync(const std::string&) {}
void HostBridge::LoadAndPauseBackgroundMusicAsync(const std::string&) {}
void HostBridge::CopySaveDataToSDCard(const std::string&, const std::string&) {}
bool HostBridge::CopySaveDataFromSDCard(const std::string&, const std::string&) {
    return false;
}

void SetHostBridge(HostBridge* host) {
    // Only the pointer is stored, so install null before destroying the host.
    gHost = host;
}
HostBridge* GetHostBridge() {
    return gHost;
}
