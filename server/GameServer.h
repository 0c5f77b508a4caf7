#pragma once
// The game server: one or more game loops (GameLoop.h) on one port. Each loop is a thread with its own
// listener on the shared port (SO_REUSEPORT: the kernel spreads the connections), its own connections
// and its own store workers, so that the loops share no state but the metrics and the process's ranking
// feed. The database connections are shared out among the loops; the connection limits hold in each
// loop. The health probe is the server's, one for all loops.
#include "server/GameLoop.h"
#include "server/HealthCheck.h"
#include "server/ServerConfig.h"
#include "server/ServerMetrics.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameServer {
public:
    explicit GameServer(const ServerConfig& config) : config_(config) {}
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Starts every loop and the health probe. The port is known after this (config port 0: any; the
    // loops after the first take the first's).
    bool Start(std::string& error);
    int Port() const { return loops_.empty() ? 0 : loops_.front()->Port(); }
    // Serves until RequestStop (the first loop on the calling thread, the others on threads of their
    // own), then closes every connection and the database.
    void Run();
    // Safe from any thread and from a signal handler.
    void RequestStop();
    // Takes over a connection that the HTTP side switched to WebSocket; the loops take turns. Safe
    // from any thread after Start.
    void AdoptWebSocket(HttpHandover handover);

    size_t ConnectionCount() const;
    // Counts into metrics (which must outlive this server); set before Start.
    void SetMetrics(ServerMetrics* metrics) { metrics_ = metrics; }
    uint64_t ServedCount() const;
    // Whether the database answers now (the health probe's own connection), and the requests that
    // timed out or failed lately in any loop; safe from any thread.
    HealthStatus Health() const;
    bool DatabaseHealthy() const { return probe_.DatabaseAnswers(); }

    // Loop i's settings out of n: its share of the database workers (rounded up, at least one each),
    // and the shared port when there are several.
    static ServerConfig LoopConfig(const ServerConfig& config, int i, int n, int port);

private:
    const ServerConfig config_;
    ServerMetrics* metrics_ = nullptr;
    std::vector<std::unique_ptr<GameLoop>> loops_;
    HealthProbe probe_;
    std::atomic<size_t> nextAdopter_{0};
};
