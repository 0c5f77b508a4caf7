#include "server/GameServer.h"

#include <thread>

namespace {
// n shares of total, rounded up so that no loop gets none.
int ShareOf(int total, int n) {
    return std::max(1, (total + n - 1) / n);
}
} // namespace

GameServer::~GameServer() {
    probe_.Stop();
}

ServerConfig GameServer::LoopConfig(const ServerConfig& config, int i, int n, int port) {
    ServerConfig loop = config;
    if (n <= 1) return loop;
    // The connection limits hold in each loop: the kernel spreads the connections over the loops
    // unevenly, and a share of a limit would displace connections long before the server holds that
    // many (answered ones waiting for their peer's close count too).
    loop.databaseWorkers = ShareOf(EffectiveDatabaseWorkers(config), n);
    loop.reusePort = true;
    if (i > 0) loop.listenPort = port;
    return loop;
}

bool GameServer::Start(std::string& error) {
    const int count = EffectiveGameLoops(config_);
    for (int i = 0; i < count; ++i) {
        auto loop = std::make_unique<GameLoop>(LoopConfig(config_, i, count, Port()));
        loop->SetMetrics(metrics_);
        if (!loop->Start(error)) return false;
        loops_.push_back(std::move(loop));
    }
    const StoreOptions options = GameStoreOptions(config_);
    if (!probe_.Start([&options](std::string& why) { return OpenGameStore(options, why); },
                      config_.databaseTimeoutMs, error)) {
        error = "database " + DescribeDatabase(config_.databasePath) + ": " + error;
        return false;
    }
    if (metrics_)
        metrics_->AddGauge("marrowgate_open_connections", "port=\"game\"",
                           [this] { return static_cast<double>(ConnectionCount()); });
    return true;
}

void GameServer::Run() {
    if (loops_.empty()) return;
    std::vector<std::thread> threads;
    for (size_t i = 1; i < loops_.size(); ++i)
        threads.emplace_back([loop = loops_[i].get()] { loop->Run(); });
    loops_.front()->Run();
    // The first loop ends on a stop, or on a broken epoll set; either way the others end with it.
    for (auto& loop : loops_) loop->RequestStop();
    for (std::thread& thread : threads) thread.join();
    probe_.Stop();
}

void GameServer::RequestStop() {
    for (auto& loop : loops_) loop->RequestStop();
}

void GameServer::AdoptWebSocket(HttpHandover handover) {
    if (loops_.empty()) return;
    loops_[nextAdopter_++ % loops_.size()]->AdoptWebSocket(std::move(handover));
}

size_t GameServer::ConnectionCount() const {
    size_t count = 0;
    for (const auto& loop : loops_) count += loop->ConnectionCount();
    return count;
}

uint64_t GameServer::ServedCount() const {
    uint64_t count = 0;
    for (const auto& loop : loops_) count += loop->ServedCount();
    return count;
}

HealthStatus GameServer::Health() const {
    HealthStatus status;
    status.databaseAnswers = probe_.DatabaseAnswers();
    for (const auto& loop : loops_) {
        uint64_t timedOut = 0, failed = 0;
        loop->SumFailures(timedOut, failed);
        status.timedOut += timedOut;
        status.failed += failed;
    }
    status.intervalSeconds = FailureCounts::kSeconds;
    return status;
}
