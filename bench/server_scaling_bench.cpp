// Game server processes on one PostgreSQL, 1, 2 and 4 of them sharing one port (SO_REUSEPORT), beside
// one process on SQLite: requests per second and latency under 64 concurrent clients making the
// game's mix of requests (score writes, ranking reads, friend ID checks). PostgreSQL is a throwaway
// cluster with fsync on; the figures say so and stop where it cannot start.
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "tests/support/pg_cluster.h"
#include "tests/unit/server/test_server_harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 64;
// More accounts than clients, so the writes are spread over many rows instead of hitting a few.
constexpr int kAccounts = 256;
constexpr auto kRunTime = std::chrono::seconds(3);

// Failed requests are included in the rate and the latencies, so read those together with the
// failure count.
struct Figures {
    double perSecond = 0;
    double p50us = 0, p99us = 0;
    long failures = 0;
};

// Returns an empty string when no answer comes or it does not parse.
std::string MakeAccount(int port) {
    CPacketSystemReqMakeAccount request;
    request.Create(1);
    auto answer = testserver::Exchange(port, request);
    CPacketSystemResMakeAccount made;
    return answer && made.SetPacket(answer->data(), answer->size()) ? made.GetAccountID() : std::string();
}

// The game's mix against one port: half score writes, then ranking reads, then friend ID checks.
Figures Load(int port) {
    std::vector<std::string> accounts;
    // Accounts are made before the clock starts, so they do not count towards the figures.
    for (int i = 0; i < kAccounts; ++i) accounts.push_back(MakeAccount(port));
    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Each client records into its own vector and merges it under the lock only after its
            // last request, so clients never wait for one another while being timed.
            std::vector<double> mine;
            for (int i = 0; !stop.load(); ++i) {
                const auto t0 = Clock::now();
                bool ok = false;
                // Clients start 31 accounts apart and move on by one per request: client 2 at i =
                // 2 uses account 64. Different clients can reach the same account.
                const std::string& account = accounts[(c * 31 + i) % kAccounts];
                // Out of every ten requests, 0 to 4 write a score, 5 to 8 read the ranking and 9
                // checks a friend ID: 50, 40 and 10 per cent.
                if (i % 10 < 5) {
                    CPacketScoreSendScore send;
                    // Varies between 12001 and 62000. Client 1 at i = 1 gets 12001 + 112648 %
                    // 50000 = 24649.
                    const int score = 12001 + (c * 7919 + i * 104729) % 50000;
                    send.Create(account, score, score, i % 40);
                    bool closed = false;
                    // A score write has no answer, so success means that nothing came back and the
                    // server closed the connection.
                    ok = !testserver::Exchange(port, send, &closed) && closed;
                } else if (i % 10 < 9) {
                    CPacketScoreReqRanking ranking;
                    ranking.Create(account);
                    ok = testserver::Exchange(port, ranking).has_value();
                } else {
                    CPacketSystemReqCheckFriendID check;
                    check.Create("1234567890");
                    ok = testserver::Exchange(port, check).has_value();
                }
                if (!ok) ++failures;
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    std::this_thread::sleep_for(kRunTime);
    stop = true;
    for (auto& t : clients) t.join();
    // Measured after the joins, because requests under way when stop is set are still finished and
    // counted. The divisor is therefore slightly more than three seconds.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Figures f;
    std::sort(latencies.begin(), latencies.end());
    f.perSecond = double(latencies.size()) / seconds;
    if (!latencies.empty()) {
        f.p50us = latencies[latencies.size() / 2];
        // With 1,000 sorted latencies this is index 990, and the median is index 500. The index
        // stays below the size for any list that is not empty.
        f.p99us = latencies[latencies.size() * 99 / 100];
    }
    f.failures = failures.load();
    return f;
}

// count server processes on one port; the figures, or nothing when they did not start.
bool RunServers(const std::string& database, int count, Figures& out) {
    // The first process gets --reuse-port as well: the kernel shares a port only if every socket
    // bound to it has set the option.
    const std::vector<std::string> common = {"--db", database,       "--quiet",           "--http-listen",
                                             "off",  "--reuse-port", "--max-connections", "1024"};
    std::vector<std::unique_ptr<testserver::ServerProcess>> servers;
    servers.push_back(std::make_unique<testserver::ServerProcess>(common));
    // The first process settles the port, and the others are then told to listen on the same one.
    const int port = servers[0]->port();
    if (port <= 0) {
        std::fprintf(stderr, "  server did not start: %s\n", servers[0]->output().c_str());
        return false;
    }
    for (int i = 1; i < count; ++i) {
        std::vector<std::string> flags = {"--listen", "127.0.0.1:" + std::to_string(port)};
        flags.insert(flags.end(), common.begin(), common.end());
        servers.push_back(std::make_unique<testserver::ServerProcess>(flags));
        if (servers.back()->port() != port) {
            std::fprintf(stderr, "  server %d did not start: %s\n", i + 1, servers.back()->output().c_str());
            return false;
        }
    }
    // Load begins only when all processes are up. The vector keeps them alive until this function
    // returns.
    out = Load(port);
    return true;
}

void Print(const char* what, const Figures& f) {
    std::printf("  %-34s %9.0f req/s   p50 %7.0f us   p99 %7.0f us   failures %ld\n", what, f.perSecond,
                f.p50us, f.p99us, f.failures);
}

} // namespace

int main() {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0) {
        std::printf("server scaling: marrowgate-server is not built\n");
        // A missing server program is reported but is not an error, hence exit code 0.
        return 0;
    }
    std::printf("Game server processes on one database, %d clients, the game's request mix, %lld s each:\n",
                kClients, static_cast<long long>(kRunTime.count()));
    {
        char pattern[] = "/tmp/mg-scale-XXXXXX";
        const std::string dir = mkdtemp(pattern);
        Figures f;
        if (RunServers(dir + "/bench.db", 1, f)) Print("SQLite, 1 process", f);
        std::filesystem::remove_all(dir);
    }
    pgtest::PgCluster cluster(/*durable=*/true);
    if (!cluster.running()) {
        std::printf("  PostgreSQL: skipped (%s)\n", cluster.skipReason().c_str());
        return 0;
    }
    for (int count : {1, 2, 4}) {
        // Each process count gets a fresh database, so rows left by an earlier round cannot slow a
        // later one.
        const std::string database = cluster.CreateDatabase();
        Figures f;
        const std::string what =
            "PostgreSQL, " + std::to_string(count) + " process" + (count > 1 ? "es" : "");
        // A round without a database or with a server that fails to start prints no figures, and
        // the loop goes on to the next count.
        if (!database.empty() && RunServers(database, count, f)) Print(what.c_str(), f);
    }
    return 0;
}
