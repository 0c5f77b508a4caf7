// The web game's entry. The page (index.html) loads this module; main() mounts the browser's storage
// and reads it in, then the game (or a play script the address names) starts.
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "front/CommandLine.h"
#include "front/GameBinding.h"
#include "front/GameHooks.h"
#include "front/SaveTransfer.h"
#include "host/web/ServerAddress.h"
#include "host/web/WebHost.h"
#include "host/web/WebProgram.h"
#include "host/web/WebScript.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <memory>
#include <optional>
#include <string>

#ifndef MG_WEB_SERVER
#define MG_WEB_SERVER ""
#endif
#ifndef MG_WEB_DOWNLOAD_HOST
#define MG_WEB_DOWNLOAD_HOST ""
#endif

extern "C" {
// host/web/net-library.js
int mg_net_online(const char* host, int port);
void mg_net_block();
}

namespace {

// A value the page put into Module.mgPage (from its address), as a text the caller frees.
EM_JS(char*, PageTextCopy, (const char* key), {
    const v = (Module.mgPage || {})[UTF8ToString(key)] || "";
    return allocateUTF8(String(v));
});

std::string PageText(const char* key) {
    char* text = PageTextCopy(key);
    std::string out = text ? text : "";
    free(text);
    return out;
}

web::PageOptions g_options;
// Where the game server and the downloads are, handed to the game when it starts.
std::string g_server, g_downloadHost;

// A text the page reads and frees.
char* HeapText(const std::string& text) {
    char* out = static_cast<char*>(malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The page's own location: "protocol" ("https:"), "host" ("example.org:8080") or "origin".
EM_JS(char*, LocationTextCopy, (const char* key),
      { return allocateUTF8(String(location[UTF8ToString(key)] || "")); });

std::string LocationText(const char* key) {
    char* text = LocationTextCopy(key);
    std::string out = text ? text : "";
    free(text);
    return out;
}

// The game server: the page's ?server=, else the build's setting, else where the page came from. It
// goes to the game when it starts (g_server), as the desktop's command line does. An address
// that is not a plain host[:port] is refused, said on the page, and the game stays offline. Another
// server than the page's own, named by ?server=, plays with saves of its own (DataFolderFor).
void ChooseServer() {
    const bool secure = LocationText("protocol") == "https:";
    const int schemePort = secure ? 443 : 80;
    std::string text = PageText("server");
    const char* source = "page";
    if (text.empty()) {
        text = MG_WEB_SERVER;
        source = "build";
    }
    if (text.empty()) {
        text = LocationText("host");
        source = "origin";
    }
    const std::optional<web::ServerAddress> address = web::ParseServerAddress(text);
    if (!address) {
        mg_net_block();
        g_server.clear();
        EM_ASM(
            {
                if (Module.mgServerRefused) Module.mgServerRefused(UTF8ToString($0), UTF8ToString($1));
            },
            text.c_str(), source);
        return;
    }
    const std::string chosen = web::HostAndPort(*address, schemePort);
    const std::optional<web::ServerAddress> origin = web::ParseServerAddress(LocationText("host"));
    const bool own =
        std::string(source) != "page" || (origin && web::HostAndPort(*origin, schemePort) == chosen);
    g_options.dataFolder = web::DataFolderFor(chosen, own);
    if (!own)
        EM_ASM(
            {
                if (Module.mgServerElsewhere) Module.mgServerElsewhere(UTF8ToString($0));
            },
            chosen.c_str());
    g_server = chosen;
    EM_ASM({ Module.mgServer = UTF8ToString($0); }, chosen.c_str());
    // The first probe: the page starts the game once it has answered.
    mg_net_online(address->host.c_str(), address->port ? address->port : schemePort);

    // Downloads are the page's own origin's unless the build names another host.
    const std::string downloads =
        std::string(MG_WEB_DOWNLOAD_HOST).empty() ? LocationText("origin") : MG_WEB_DOWNLOAD_HOST;
    g_downloadHost = downloads;
}

} // namespace

// Called by the page once the storage is read in (and a script, if one was asked for, is fetched).
extern "C" EMSCRIPTEN_KEEPALIVE int mg_web_start() {
    const bool scripted = !g_options.scriptUrl.empty();
    front::CommandLine line;
    line.headless = scripted;
    line.lang = g_options.language;
    line.server = g_server;
    line.downloadHost = g_downloadHost;
    front::SetHostMaker([](DesktopHostOptions options) -> std::unique_ptr<DesktopHost> {
        if (options.dataDir.empty())
            options.dataDir = std::string(web::kStorageMount) + "/" + g_options.dataFolder + "/";
        return std::make_unique<WebHost>(options);
    });
    front::InstallGameBinding(line);
    const std::string seed = PageText("seed");
    if (!seed.empty() && front::CurrentGameHooks().seed)
        front::CurrentGameHooks().seed(std::strtoull(seed.c_str(), nullptr, 10));
    if (scripted)
        return web::RunScript("/run/script.play", g_options.scriptUrl, g_options.assetDir,
                              PageText("trace") == "scene");
    if (web::RunGame(g_options)) {
        EM_ASM({ Module.mgStarted = true; });
        return 0;
    }
    EM_ASM({
        if (Module.mgFailed) Module.mgFailed();
    });
    return 1;
}

// For the page and its tests: whether a play-script condition ("scene title", "state 1", "cleared 0")
// holds now, as "1 what was seen" or "0 what was seen". The caller frees the text.
extern "C" EMSCRIPTEN_KEEPALIVE char* mg_web_query(const char* condition) {
    std::string text = condition ? condition : "";
    const size_t space = text.find(' ');
    const std::string name = text.substr(0, space);
    front::ConditionArgs args;
    if (space != std::string::npos) {
        std::string rest = text.substr(space + 1);
        int arity = 0;
        if (front::CurrentGameHooks().conditions.arity(name, arity) &&
            arity == front::ConditionRegistry::kRestOfLine) {
            const size_t split = rest.find(' ');
            args.push_back(rest.substr(0, split));
            if (split != std::string::npos) args.push_back(rest.substr(split + 1));
        } else {
            for (size_t at = 0; at <= rest.size();) {
                const size_t next = std::min(rest.find(' ', at), rest.size());
                if (next > at) args.push_back(rest.substr(at, next - at));
                at = next + 1;
            }
        }
    }
    std::string found;
    const bool holds = front::CurrentGameHooks().conditions.evaluate(name, args, found);
    return HeapText((holds ? "1 " : "0 ") + found);
}

// For the tests of a stepped page: stores VALUE under the settings key text KEY in the saved settings,
// as a play script's `save` does (1 when stored). The running game keeps what it has loaded; a reload
// reads it.
extern "C" EMSCRIPTEN_KEEPALIVE int mg_web_save(const char* key, const char* value) {
    front::GameHooks& hooks = front::CurrentGameHooks();
    if (!g_options.stepped || !key || !value || !hooks.saveSetting) return 0;
    std::string error;
    return hooks.saveSetting(key, value, error) ? 1 : 0;
}

// For the tests of a stepped page: a GET through the page's HTTP client, one apart from the game's
// with its own time-out and body cap. What the client reports lands in Module.mgHttp[TAG] (succeeded,
// status, error, body) when the main-thread tasks next run, as the game's completions do. 1 when started.
extern "C" EMSCRIPTEN_KEEPALIVE int mg_web_http_get(const char* url, const char* tag, int timeoutMs,
                                                    int maxBytes) {
    if (!g_options.stepped || !url || !tag || timeoutMs <= 0 || maxBytes < 0) return 0;
    static eng::HttpClient client;
    client.setTimeouts(std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(timeoutMs));
    client.setMaxBodyBytes(size_t(maxBytes));
    client.get(url, tag, [](const eng::HttpResponse& r) {
        EM_ASM(
            {
                Module.mgHttp = Module.mgHttp || {};
                // In parentheses: the preprocessor would split the object's fields at their commas.
                Module.mgHttp[UTF8ToString($0)] = ({
                    succeeded : !!$1,
                    status : $2,
                    error : UTF8ToString($3),
                    body : HEAPU8.slice($4, $4 + $5)
                });
            },
            r.tag.c_str(), r.succeeded, int(r.statusCode), r.error.c_str(), r.body.data(),
            int(r.body.size()));
    });
    return 1;
}

// The page's Save to file: the save document copied to PATH (in the module's files). "" when done,
// else what went wrong; the caller frees the text.
extern "C" EMSCRIPTEN_KEEPALIVE char* mg_web_export_save(const char* path) {
    std::string error;
    if (!path || !front::ExportSave(eng::FileUtils::instance().getWritablePath(), path, error))
        return HeapText(error);
    return HeapText("");
}

// The page's Load from file: the file at PATH becomes the save when it passes the start's check. The
// game stops there (the page writes the storage through and loads again, so the game reads the new
// save); a refused file changes nothing and the game goes on.
extern "C" EMSCRIPTEN_KEEPALIVE char* mg_web_import_save(const char* path) {
    std::string error;
    if (!path || !front::ImportSave(eng::FileUtils::instance().getWritablePath(), path, error))
        return HeapText(error);
    emscripten_pause_main_loop();
    return HeapText("");
}

int main() {
    // Only the play-script runner yields to the page (with its own emscripten_sleep): SDL must not
    // sleep inside a frame (it would at every present and every delay in a build with that ability).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    g_options.scriptUrl = PageText("script");
    g_options.language = PageText("language") == "ja" ? "ja" : "en";
    g_options.stepped = PageText("step") == "1";
    const std::string room = PageText("room");
    if (!room.empty()) g_options.room = std::atoi(room.c_str());
    ChooseServer();
    // The browser's storage, mounted here and read in by the page (page.js), which then calls
    // mg_web_start.
    EM_ASM(
        {
            FS.mkdir("/run");
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            Module.mgReadStorage();
        },
        web::kStorageMount);
    return 0;
}
