// marrowgate-server: the game's online peer. See --help.
#include "server/GameServer.h"
#include "server/ServerConfig.h"

#include <csignal>
#include <cstdio>

namespace {
GameServer* g_server = nullptr;

void OnStopSignal(int) {
    if (g_server) g_server->RequestStop();
}
} // namespace

int main(int argc, char** argv) {
    ServerConfig config;
    std::string error;
    bool help = false;
    if (!ParseServerArgs(argc, argv, config, error, help)) {
        std::fprintf(stderr, "marrowgate-server: %s\n%s", error.c_str(), ServerUsage());
        return 2;
    }
    if (help) {
        std::fputs(ServerUsage(), stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    GameServer server(config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "marrowgate-server: %s\n", error.c_str());
        return 1;
    }
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::fprintf(stderr, "marrowgate-server: listening on %s:%d, database %s\n", config.listenHost.c_str(),
                 server.Port(), config.databasePath.c_str());
    server.Run();
    g_server = nullptr;
    std::fprintf(stderr, "marrowgate-server: stopped\n");
    return 0;
}
