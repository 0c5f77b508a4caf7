// marrowgate-server: the game's online peer. See --help.
#include "server/GameServer.h"
#include "server/HealthCheck.h"
#include "server/HttpFileServer.h"
#include "server/ServerConfig.h"
#include "server/WebSocketGateway.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {
// A signal handler receives only the signal number, so it reaches the servers through these. Null
// means there is nothing to stop.
GameServer* g_server = nullptr;
HttpFileServer* g_http = nullptr;

// Only asks both sides to stop; joining and teardown happen in main once Run returns.
void OnStopSignal(int) {
    if (g_server) g_server->RequestStop();
    if (g_http) g_http->RequestStop();
}
} // namespace

int main(int argc, char** argv) {
    // Looked for before the real parsing, so it answers even beside arguments that the parser
    // would refuse.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version") {
            std::puts("marrowgate-server " MG_VERSION);
            return 0;
        }
    ServerConfig config;
    // The environment names the database where a password must stay off the command line.
    if (const char* database = std::getenv("MARROWGATE_DB"); database && *database)
        config.databasePath = database;
    std::string error;
    bool help = false;
    // Parsed after the environment was read, so the parser works on a config that already holds
    // that database. Bad arguments exit with 2, a failed start with 1.
    if (!ParseServerArgs(argc, argv, config, error, help)) {
        std::fprintf(stderr, "marrowgate-server: %s\n%s", error.c_str(), ServerUsage());
        return 2;
    }
    if (help) {
        std::fputs(ServerUsage(), stdout);
        return 0;
    }
    // Without this, writing to a connection the peer has closed could kill the process; now the
    // write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    GameServer server(config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "marrowgate-server: %s\n", error.c_str());
        return 1;
    }
    // Set before the handlers are installed, so the first signal already finds a server to stop.
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::fprintf(stderr, "marrowgate-server: listening on %s:%d, database %s\n", config.listenHost.c_str(),
                 server.Port(), DescribeDatabase(config.databasePath).c_str());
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
        http->SetReusePort(config.reusePort);
        // The reply reads the game server from the HTTP thread, which is joined before server goes
        // out of scope.
        http->SetRoute(kHealthPath, [&server] { return HealthReply(server.DatabaseHealthy()); });
        if (!config.webDirectory.empty()) http->SetWebDirectory(config.webDirectory);
        if (http->Start(error)) {
            std::fprintf(stderr, "marrowgate-server: HTTP on %s:%d from %s\n", config.httpListenHost.c_str(),
                         http->Port(), config.contentDirectory.c_str());
            if (!config.webDirectory.empty())
                std::fprintf(stderr, "marrowgate-server: the web game at http://%s:%d/ from %s\n",
                             config.httpListenHost.c_str(), http->Port(), config.webDirectory.c_str());
            // Built after Start, with the port the HTTP server itself reports, so that the allowed
            // origins match where pages are really served.
            OriginPolicy origins = OriginPolicy::OwnAddress(config.httpListenHost, http->Port());
            for (const std::string& origin : config.allowedOrigins) origins.Allow(origin);
            // The upgrade route is in place before the thread starts, so no request is handled
            // without it.
            ServeWebSocket(*http, server, origins);
            g_http = http.get();
            // The thread uses http by reference, so the pointer must not be reset before the join
            // below.
            httpThread = std::thread([&http] { http->Run(); });
        } else {
            std::fprintf(stderr, "marrowgate-server: no HTTP side: %s\n", error.c_str());
            // An empty pointer makes the shutdown below skip the join, which would throw for a
            // thread that never started.
            http.reset();
        }
    }
    server.Run();
    g_server = nullptr;
    if (http) {
        // Asked again here because Run may return without a signal, and the join would then wait
        // for an HTTP loop nobody had stopped.
        http->RequestStop();
        httpThread.join();
        g_http = nullptr;
    }
    std::fprintf(stderr, "marrowgate-server: stopped\n");
    return 0;
}
