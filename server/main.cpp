// marrowgate-server: the game's online peer. See --help.
#include "server/AdminCommand.h"
#include "server/GameServer.h"
#include "server/HealthCheck.h"
#include "server/HttpFileServer.h"
#include "server/ListeningSocket.h"
#include "server/ServerConfig.h"
#include "server/ServerConfigFile.h"
#include "server/ServerMetrics.h"
#include "server/StoreBackup.h"
#include "server/WebSocketGateway.h"

#include <systemd/sd-daemon.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

namespace {
// Runs the game's online peer or one of two side commands: main picks backup or admin by the first
// word and serves otherwise, and all three take their options through LoadConfig. Serving keeps
// the game loop on the main thread and the HTTP loop on a second one; the two servers share one
// metrics object, and the health and WebSocket routes reach into the game server. These two
// pointers lead the signal handler to the servers. Once the game loop returns, Serve stops and
// joins the HTTP thread before its locals are destroyed.
GameServer* g_server = nullptr;
HttpFileServer* g_http = nullptr;

// Only asks the loops to end; the cleanup stays in Serve. A pointer is null until its server has
// started, so a signal that comes before the HTTP side is up reaches the game server alone, and
// Serve stops the HTTP side itself afterwards.
void OnStopSignal(int) {
    if (g_server) g_server->RequestStop();
    if (g_http) g_http->RequestStop();
}

const char* Environment(const char* name) {
    return std::getenv(name);
}

// The options of every command, from all their sources; exit code 0 to go on.
int LoadConfig(int argc, const char* const* argv, ServerConfig& config, std::vector<std::string>* words) {
    std::string error;
    bool help = false;
    if (!LoadServerConfig(argc, argv, Environment, config, error, help, words)) {
        std::fprintf(stderr,
                     "marrowgate-server: %s\nusage: marrowgate-server [options] (--help lists them)\n",
                     error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(ServerUsage().c_str(), stdout);
        // Not a failure: the callers turn 1 into exit status 0, while the 2 for bad options is
        // passed on.
        return 1;
    }
    return 0;
}

int Serve(int argc, const char* const* argv) {
    ServerConfig config;
    if (const int code = LoadConfig(argc, argv, config, nullptr)) return code == 1 ? 0 : code;
    std::string error;
    // A write to a socket whose peer has gone then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Locals are destroyed in reverse order, so this has to stay declared before the server and
    // the HTTP side, which both keep its address.
    ServerMetrics metrics; // outlives both servers
    GameServer server(config);
    server.SetMetrics(&metrics);
    if (!server.Start(error)) {
        std::fprintf(stderr, "marrowgate-server: %s\n", error.c_str());
        return 1;
    }
    // Set before the handlers are installed, so that the first signal they catch finds a server to
    // stop.
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    if (!config.configFile.empty())
        std::fprintf(stderr, "marrowgate-server: options from %s\n", config.configFile.c_str());
    std::fprintf(stderr, "marrowgate-server: listening on %s, database %s\n",
                 ListeningSocket::FormatAddress(config.listenHost, server.Port()).c_str(),
                 DescribeDatabase(config.databasePath).c_str());
    // The HTTP side only serves downloads: the game protocol runs without it.
    std::unique_ptr<HttpFileServer> http;
    std::thread httpThread;
    if (config.httpEnabled) {
        HttpLimits limits;
        limits.idleTimeoutSeconds = config.idleTimeoutSeconds;
        limits.requestDeadlineSeconds = config.requestDeadlineSeconds;
        http = std::make_unique<HttpFileServer>(config.httpListenHost, config.httpListenPort,
                                                config.contentDirectory, limits);
        http->SetQuiet(config.quiet);
        http->SetLogFormat(config.logJson ? LogFormat::Json : LogFormat::Text);
        http->SetMetrics(&metrics);
        http->SetLocalRoute(kMetricsPath, [&metrics] { return MetricsReply(metrics); });
        http->SetTrustedProxies(TrustedProxies(config.trustedProxies));
        http->SetReusePort(config.reusePort);
        http->SetRoute(kHealthPath, [&server] { return HealthReply(server.Health()); });
        // The packaged config names the page's folder, which holds the page only if it was built.
        if (!config.webDirectory.empty() && !std::filesystem::is_directory(config.webDirectory)) {
            std::fprintf(stderr, "marrowgate-server: no web game: %s is not a folder\n", config.webDirectory.c_str());
            // The empty name keeps the web folder from being set and the web game from being
            // announced below; the downloads are still served.
            config.webDirectory.clear();
        }
        if (!config.webDirectory.empty()) http->SetWebDirectory(config.webDirectory);
        if (http->Start(error)) {
            const std::string address = ListeningSocket::FormatAddress(config.httpListenHost, http->Port());
            std::fprintf(stderr, "marrowgate-server: HTTP on %s from %s\n", address.c_str(),
                         config.contentDirectory.c_str());
            if (!config.webDirectory.empty())
                std::fprintf(stderr, "marrowgate-server: the web game at http://%s/ from %s\n",
                             address.c_str(), config.webDirectory.c_str());
            // Built only after Start: the port is part of an origin, and with a configured port of
            // 0 it is known only now.
            OriginPolicy origins = OriginPolicy::OwnAddress(config.httpListenHost, http->Port());
            for (const std::string& origin : config.allowedOrigins) origins.Allow(origin);
            ServeWebSocket(*http, server, origins);
            g_http = http.get();
            // The lambda refers to the unique_ptr itself, so http must not be reset or moved while
            // this thread runs. The routes are all in place before the thread starts.
            httpThread = std::thread([&http] { http->Run(); });
        } else {
            std::fprintf(stderr, "marrowgate-server: no HTTP side: %s\n", error.c_str());
            // Not fatal: the game goes on without HTTP. The empty pointer is what the readiness
            // check and the shutdown below go by.
            http.reset();
        }
    }
    // The service manager hears that we are ready once both ports listen and the database answers;
    // without that it gives up on the start (and restarts the service) rather than run half of it.
    if (!server.DatabaseHealthy())
        std::fprintf(stderr, "marrowgate-server: the database does not answer; not ready\n");
    else if (config.httpEnabled && !http)
        std::fprintf(stderr, "marrowgate-server: the HTTP side does not listen; not ready\n");
    else
        sd_notify(0, "READY=1");
    server.Run();
    sd_notify(0, "STOPPING=1");
    g_server = nullptr;
    if (http) {
        http->RequestStop();
        // A thread that is still joinable when destroyed ends the process through std::terminate,
        // and the loop uses http, so the join comes before either goes out of scope.
        httpThread.join();
        g_http = nullptr;
    }
    std::fprintf(stderr, "marrowgate-server: stopped\n");
    return 0;
}

int Backup(int argc, const char* const* argv) {
    ServerConfig config;
    std::vector<std::string> words;
    if (const int code = LoadConfig(argc, argv, config, &words)) return code == 1 ? 0 : code;
    // Exactly one word may remain beside the options, the file to write: "backup --db a.db b.db"
    // leaves "b.db".
    if (words.size() != 1) {
        std::fputs("usage: marrowgate-server backup [--config FILE] [--db PATH] FILE\n", stderr);
        return 2;
    }
    std::string error;
    if (!BackupDatabase(config.databasePath, words[0], error)) {
        std::fprintf(stderr, "marrowgate-server backup: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "marrowgate-server backup: %s written\n", words[0].c_str());
    return 0;
}

int Admin(int argc, const char* const* argv) {
    ServerConfig config;
    std::vector<std::string> words;
    if (const int code = LoadConfig(argc, argv, config, &words)) return code == 1 ? 0 : code;
    return RunAdminCommand(config, words, stdout, stderr);
}
} // namespace

int main(int argc, char** argv) {
    // Looked for in every position and before any option is read, so it also wins after a command
    // word.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::puts("marrowgate-server " MG_VERSION);
            return 0;
        }
    // A command word first; the options that follow are those of the server.
    if (argc > 1 && std::string_view(argv[1]) == "backup") return Backup(argc - 1, argv + 1);
    // The shifted argv puts the command word where the program's name stood, so the options begin
    // at argv[1] again.
    if (argc > 1 && std::string_view(argv[1]) == "admin") return Admin(argc - 1, argv + 1);
    return Serve(argc, argv);
}
