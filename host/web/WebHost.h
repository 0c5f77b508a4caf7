#pragma once
// The web page's host: the desktop host's texts, notices and records, with the browser's ways out. Links
// open in a new tab (http and https only), the internet check opens the game server's WebSocket (its web
// build, InternetCheck.web.cpp), and every save is written through to the browser's storage.
#include "host/desktop/DesktopHost.h"

class WebHost : public DesktopHost {
public:
    // Without directories of its own, the host keeps its data in the browser's storage.
    explicit WebHost(DesktopHostOptions options);

    void OpenURL(const std::string& url) override;
    void CopySaveDataToSDCard(const std::string& path, const std::string& fileName) override;

protected:
    // The browser's share sheet where it has one, else the share page in a new tab.
    void Share(const std::string& url, const std::string& text) override;
};

namespace web {
// Where the browser's storage is mounted; the game's writable directory lies below it.
inline constexpr const char* kStorageMount = "/storage";
// Writes the mounted storage through to the browser's database (asynchronously; later calls while one
// is running are folded into one more pass).
void SyncStorageOut();
} // namespace web
