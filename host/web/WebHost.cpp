#include "host/web/WebHost.h"

#include "engine/core/Log.h"

#include <emscripten.h>

namespace {
DesktopHostOptions InStorage(DesktopHostOptions options) {
    if (options.dataDir.empty()) options.dataDir = std::string(web::kStorageMount) + "/marrowgate/";
    if (options.cachesDir.empty()) options.cachesDir = options.dataDir + "caches";
    return options;
}
} // namespace

WebHost::WebHost(DesktopHostOptions options) : DesktopHost(InStorage(std::move(options))) {
    SetRecordOnly(true); // the desktop host records the link; the page opens it
}

void WebHost::OpenURL(const std::string& url) {
    if (!IsWebURL(url)) {
        eng::Log("Not opening a link that is not http or https");
        return;
    }
    DesktopHost::OpenURL(url);
    // noopener: the new tab cannot reach back into the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
}

void WebHost::Share(const std::string& url, const std::string& text) {
    DesktopHost::Share(url, text); // records it (or copies the text when there is no page to open)
    if (!IsWebURL(url)) return;
    // A share the player cancels stays cancelled; one the browser refuses opens the page instead.
    EM_ASM(
        {
            const url = UTF8ToString($0);
            const text = UTF8ToString($1);
            const page = () => window.open(url, "_blank", "noopener");
            if (navigator.share) {
                navigator.share({text : text}).catch((e) => {
                    if (!e || e.name != "AbortError") page();
                });
            } else {
                page();
            }
        },
        url.c_str(), text.c_str());
}

void WebHost::CopySaveDataToSDCard(const std::string& path, const std::string& fileName) {
    DesktopHost::CopySaveDataToSDCard(path, fileName);
    web::SyncStorageOut();
}

namespace web {

void SyncStorageOut() {
    // The page folds passes asked for while one runs into one more (page.js).
    EM_ASM({ Module.mgSyncOut(); });
}

} // namespace web
