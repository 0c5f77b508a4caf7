// Game server processes sharing one port (SO_REUSEPORT): one on SQLite, then 1, 2 and 4 on one
// PostgreSQL, under 64 concurrent clients making the game's mix of requests (half score writes, four in
// ten ranking reads, one in ten friend ID checks), and then reading rankings alone. Each figure has its
// floors measured in the same run, the runs taken in turn for five rounds (MG_BENCH_ROUNDS): as many
// bare server processes moving the same bytes (bench/EchoServer.h) on as many threads each as the
// server has game loops, and on PostgreSQL pgbench running the same statements with as many
// connections as there are clients. The servers run their default loops and database connections
// (MG_BENCH_LOOPS=N gives N loops to both). Figures are the medians of the rounds; latencies are
// percentiles of every request. PostgreSQL is a throwaway cluster with fsync on; the figures stop
// where it cannot start.
#include "bench/BenchFigures.h"
#include "bench/EchoServer.h"
#include "bench/LoadRun.h"
#include "bench/LoopbackClient.h"
#include "protocol/FrameCodec.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/ServerConfig.h"
#include "tests/support/pg_cluster.h"
#include "tests/unit/server/test_server_harness.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClients = 64;
constexpr int kAccounts = 256;
constexpr int kRunSeconds = 1; // pgbench counts whole seconds

using Bytes = std::vector<uint8_t>;

Bytes Frame(const CPacketBase& packet) {
    Bytes out;
    CFrameWriter().Append(packet.GetData(), packet.GetDataSize(), out);
    return out;
}

// Returns an empty string when no answer comes or it does not parse.
std::string MakeAccount(int port) {
    CPacketSystemReqMakeAccount request;
    request.Create(1);
    auto answer = testserver::Exchange(port, request);
    CPacketSystemResMakeAccount made;
    return answer && made.SetPacket(answer->data(), answer->size()) ? made.GetAccountID() : std::string();
}

// The mix's requests, framed once; client c's i-th request is request(c, i).
struct Mix {
    std::vector<Bytes> scores, rankings; // by account
    Bytes friendCheck;
    explicit Mix(int port) {
        for (int a = 0; a < kAccounts; ++a) {
            const std::string account = MakeAccount(port);
            CPacketScoreSendScore send;
            const int score = 12001 + (a * 7919) % 50000;
            send.Create(account, score, score, a % 40);
            scores.push_back(Frame(send));
            CPacketScoreReqRanking ranking;
            ranking.Create(account);
            rankings.push_back(Frame(ranking));
        }
        CPacketSystemReqCheckFriendID check;
        check.Create("1234567890");
        friendCheck = Frame(check);
    }
    // The kind of the request (0 write, 1 ranking, 2 friend check) and its bytes.
    int Pick(int c, long i, const Bytes*& bytes) const {
        const size_t account = size_t(c * 31 + i) % kAccounts;
        if (i % 10 < 5) return bytes = &scores[account], 0;
        if (i % 10 < 9) return bytes = &rankings[account], 1;
        return bytes = &friendCheck, 2;
    }
    bench::LoadResult Run(int port) const {
        return bench::RunLoad(kClients, kRunSeconds, 3, [&](int c, long i) {
            const Bytes* bytes = nullptr;
            const int kind = Pick(c, i, bytes);
            return bench::Exchange(port, *bytes) ? kind : -1;
        });
    }
    // Every client reading rankings only.
    bench::LoadResult RunRankings(int port) const {
        return bench::RunLoad(kClients, kRunSeconds, 1, [&](int c, long i) {
            return bench::Exchange(port, rankings[size_t(c * 31 + i) % kAccounts]) ? 0 : -1;
        });
    }
};

// count bare servers on one port, each its own process of threads loops, answering as the game server
// answered.
class EchoProcesses {
public:
    EchoProcesses(int count, int threads, const Bytes& accept, const std::map<size_t, Bytes>& answers) {
        // A socket bound but not listening holds the port until every process has bound it.
        const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(holder, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        for (int i = 0; i < count && port_ > 0; ++i) {
            int stop[2], ready[2];
            if (pipe(stop) != 0 || pipe(ready) != 0) break;
            const pid_t pid = fork();
            if (pid == 0) {
                close(stop[1]);
                close(ready[0]);
                // The other bare servers' stop pipes: held here, they would never see their end.
                for (const auto& [other, otherStop] : children_) close(otherStop);
                std::vector<std::unique_ptr<bench::EchoServer>> loops;
                char ok = 1;
                for (int t = 0; t < threads; ++t) {
                    loops.push_back(std::make_unique<bench::EchoServer>(accept, answers, port_, true));
                    ok = ok && loops.back()->port() == port_;
                }
                [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
                if (ok) {
                    for (size_t t = 1; t < loops.size(); ++t) loops[t]->Start();
                    loops[0]->Run(stop[0]); // until the parent closes its end
                }
                loops.clear(); // stops the others
                _exit(0);
            }
            close(stop[0]);
            close(ready[1]);
            char ok = 0;
            if (pid < 0 || read(ready[0], &ok, 1) != 1 || !ok) port_ = 0;
            close(ready[0]);
            children_.push_back({pid, stop[1]});
        }
        close(holder);
    }
    ~EchoProcesses() {
        for (auto [pid, stop] : children_) {
            close(stop);
            if (pid > 0) waitpid(pid, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    int port_ = 0;
    std::vector<std::pair<pid_t, int>> children_;
};

// The game server's statements for the same mix, for pgbench on the same database; the player is
// picked by id (one primary-key lookup more than the server's, which knows the account's hash).
// Returns pgbench's transactions per second, or 0 when it did not run.
double Pgbench(const pgtest::PgCluster& cluster, const std::string& database, const std::string& dir) {
    const std::string pick = "(SELECT account_hash FROM players WHERE id = :p)";
    std::ofstream(dir + "/write.sql")
        << "\\set p random(1, " << kAccounts << ")\n\\set s random(12001, 62000)\n"
        << "WITH me AS (SELECT id FROM players WHERE account_hash = " << pick << "),"
        << " sub AS (INSERT INTO score_submissions (player_id, score, first_time, coins, submitted_at, "
           "request_key)"
        << "  SELECT id, :s, :s, 5, 1700000000, md5(random()::text) FROM me ON CONFLICT (request_key) DO "
           "NOTHING"
        << " RETURNING id, player_id),"
        << " best AS (UPDATE players SET"
        << " best_time = CASE WHEN :s > 0 AND (best_time IS NULL OR :s < best_time) THEN :s ELSE best_time "
           "END,"
        << " best_time_seq = CASE WHEN :s > 0 AND (best_time IS NULL OR :s < best_time) THEN sub.id"
        << "  ELSE best_time_seq END,"
        << " first_time = CASE WHEN first_time IS NULL AND :s > 0 THEN :s ELSE first_time END,"
        << " coins = CASE WHEN 5 > coins THEN 5 ELSE coins END,"
        << " coins_seq = CASE WHEN 5 > coins THEN sub.id ELSE coins_seq END"
        << " FROM sub WHERE players.id = sub.player_id RETURNING 1)"
        << " SELECT (SELECT COUNT(*) FROM best);\n";
    std::ofstream(dir + "/ranking.sql")
        << "SELECT friend_id, nickname, avatar_type, best_time FROM players WHERE best_time IS NOT NULL"
           " ORDER BY best_time, best_time_seq LIMIT 100;\n"
           "SELECT friend_id, nickname, avatar_type, coins FROM players WHERE coins > 0"
           " ORDER BY coins DESC, coins_seq LIMIT 100;\n";
    std::ofstream(dir + "/friend.sql")
        << "SELECT friend_id, nickname, avatar_type, COALESCE(best_time, 0) FROM players WHERE friend_id = "
           "'1234567890';\n";
    // The connection string's parts: host=DIR port=5432 user=... dbname=...
    std::string host, user, name;
    for (size_t at = 0; at < database.size();) {
        const size_t end = std::min(database.find(' ', at), database.size());
        const std::string part = database.substr(at, end - at);
        if (part.rfind("host=", 0) == 0) host = part.substr(5);
        if (part.rfind("user=", 0) == 0) user = part.substr(5);
        if (part.rfind("dbname=", 0) == 0) name = part.substr(7);
        at = end + 1;
    }
    (void)cluster;
    const std::string command = "pgbench -n -M prepared -h " + host + " -p 5432 -U " + user + " -c " +
                                std::to_string(kClients) + " -j 4 -T " + std::to_string(kRunSeconds) +
                                " -f " + dir + "/write.sql@5 -f " + dir + "/ranking.sql@4 -f " + dir +
                                "/friend.sql@1 " + name + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return 0;
    char line[512];
    double tps = 0;
    std::string all;
    while (std::fgets(line, sizeof line, out)) {
        all += line;
        std::sscanf(line, "tps = %lf", &tps);
    }
    pclose(out);
    if (tps <= 0) std::fprintf(stderr, "  pgbench did not run: %s\n", all.c_str());
    return tps;
}

// The game loops each server process runs: its default for the database, or MG_BENCH_LOOPS.
int LoopsFor(const std::string& database) {
    if (const char* loops = getenv("MG_BENCH_LOOPS")) return std::max(1, atoi(loops));
    ServerConfig config;
    config.databasePath = database;
    return EffectiveGameLoops(config);
}

// count server processes on one port; nothing when they did not start.
std::vector<std::unique_ptr<testserver::ServerProcess>> StartServers(const std::string& database, int count) {
    std::vector<std::string> common = {"--db", database,       "--quiet",           "--http-listen",
                                       "off",  "--reuse-port", "--max-connections", "1024"};
    if (getenv("MG_BENCH_LOOPS")) common.insert(common.end(), {"--game-loops", getenv("MG_BENCH_LOOPS")});
    std::vector<std::unique_ptr<testserver::ServerProcess>> servers;
    servers.push_back(std::make_unique<testserver::ServerProcess>(common));
    const int port = servers[0]->port();
    if (port <= 0) {
        std::fprintf(stderr, "  server did not start: %s\n", servers[0]->output().c_str());
        return {};
    }
    for (int i = 1; i < count; ++i) {
        std::vector<std::string> flags = {"--listen", "127.0.0.1:" + std::to_string(port)};
        flags.insert(flags.end(), common.begin(), common.end());
        servers.push_back(std::make_unique<testserver::ServerProcess>(flags));
        if (servers.back()->port() != port) {
            std::fprintf(stderr, "  server %d did not start: %s\n", i + 1, servers.back()->output().c_str());
            return {};
        }
    }
    return servers;
}

// The game server's answer bytes (after the accept frame) to one request.
Bytes AnswerOf(int port, const Bytes& request, size_t acceptSize) {
    Bytes all;
    if (!bench::Exchange(port, request, &all) || all.size() < acceptSize) return {};
    return Bytes(all.begin() + std::ptrdiff_t(acceptSize), all.end());
}

void Measure(const std::string& what, const std::string& database, int count, int rounds,
             const pgtest::PgCluster* cluster) {
    auto servers = StartServers(database, count);
    if (servers.empty()) return;
    const int port = servers[0]->port();
    const Mix mix(port);
    CPacketSystemAcceptConnect accept;
    accept.Create();
    const Bytes acceptFrame = Frame(accept);
    // Warm the ranking with the mix's players, then take the answers the bare servers give.
    for (const Bytes& score : mix.scores) bench::Exchange(port, score);
    const std::map<size_t, Bytes> answers = {
        {mix.scores[0].size(), AnswerOf(port, mix.scores[0], acceptFrame.size())},
        {mix.rankings[0].size(), AnswerOf(port, mix.rankings[0], acceptFrame.size())},
        {mix.friendCheck.size(), AnswerOf(port, mix.friendCheck, acceptFrame.size())}};
    if (answers.size() != 3) {
        std::fprintf(stderr, "  %s: the mix's frames are not of three lengths\n", what.c_str());
        return;
    }
    const int loops = LoopsFor(database);
    EchoProcesses echo(count, loops, acceptFrame, answers);
    if (echo.port() <= 0) {
        std::fprintf(stderr, "  %s: the bare servers did not start\n", what.c_str());
        return;
    }
    const std::string dir = testserver::MakeTempDir();
    std::vector<double> rates, echoRates, pgRates, readRates, echoReadRates;
    std::vector<std::vector<double>> times(3), echoTimes(3);
    long failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // The order turns each round, so no side always meets the same machine.
        for (int step = 0; step < 5; ++step) {
            switch ((step + round) % 5) {
            case 0: {
                const bench::LoadResult r = mix.Run(port);
                rates.push_back(r.perSecond);
                failures += r.failures;
                for (size_t k = 0; k < 3; ++k)
                    times[k].insert(times[k].end(), r.latencies[k].begin(), r.latencies[k].end());
                break;
            }
            case 1: {
                const bench::LoadResult r = mix.Run(echo.port());
                echoRates.push_back(r.perSecond);
                for (size_t k = 0; k < 3; ++k)
                    echoTimes[k].insert(echoTimes[k].end(), r.latencies[k].begin(), r.latencies[k].end());
                break;
            }
            case 2:
                readRates.push_back(mix.RunRankings(port).perSecond);
                break;
            case 3:
                echoReadRates.push_back(mix.RunRankings(echo.port()).perSecond);
                break;
            default:
                if (cluster) pgRates.push_back(Pgbench(*cluster, database, dir));
            }
        }
    }
    std::filesystem::remove_all(dir);
    const double rate = bench::Median(rates), echoRate = bench::Median(echoRates);
    std::printf("  %-24s %8.0f req/s = %.2fx the bare servers' %.0f (%d loop%s each)", what.c_str(), rate,
                echoRate > 0 ? rate / echoRate : 0, echoRate, loops, loops > 1 ? "s" : "");
    benchfig::Record("server scaling", what + " vs bare servers", rate, "req/s", echoRate);
    if (cluster) {
        const double pg = bench::Median(pgRates);
        std::printf(", %.2fx pgbench's %.0f", pg > 0 ? rate / pg : 0, pg);
        benchfig::Record("server scaling", what + " vs pgbench", rate, "req/s", pg);
    }
    std::printf("%s\n", failures ? (" (" + std::to_string(failures) + " failed)").c_str() : "");
    const double reads = bench::Median(readRates), echoReads = bench::Median(echoReadRates);
    std::printf("    %-22s %8.0f req/s = %.2fx the bare servers' %.0f\n", "rankings alone", reads,
                echoReads > 0 ? reads / echoReads : 0, echoReads);
    benchfig::Record("server scaling", what + " rankings alone vs bare servers", reads, "req/s", echoReads);
    const char* kinds[] = {"score write", "ranking read", "friend check"};
    for (size_t k = 0; k < 3; ++k) {
        const double p50 = bench::Percentile(times[k], 0.5), p99 = bench::Percentile(times[k], 0.99);
        const double e50 = bench::Percentile(echoTimes[k], 0.5), e99 = bench::Percentile(echoTimes[k], 0.99);
        std::printf("    %-13s p50 %6.0f us (%.2fx)   p99 %6.0f us (%.2fx)\n", kinds[k], p50,
                    e50 > 0 ? p50 / e50 : 0, p99, e99 > 0 ? p99 / e99 : 0);
        benchfig::Record("server scaling", what + " " + kinds[k] + " p50", p50, "us", e50);
        benchfig::Record("server scaling", what + " " + kinds[k] + " p99", p99, "us", e99);
    }
}

} // namespace

int main() {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0) {
        std::printf("server scaling: marrowgate-server is not built\n");
        return 0;
    }
    const int rounds = std::max(5, getenv("MG_BENCH_ROUNDS") ? atoi(getenv("MG_BENCH_ROUNDS")) : 5);
    std::printf(
        "Game server processes on one database, %d clients, the game's request mix; the median of %d\n"
        "interleaved rounds of %d s beside the same number of bare server processes (and pgbench):\n",
        kClients, rounds, kRunSeconds);
    {
        const std::string dir = testserver::MakeTempDir();
        Measure("SQLite 1 process", dir + "/bench.db", 1, rounds, nullptr);
        std::filesystem::remove_all(dir);
    }
    pgtest::PgCluster cluster(/*durable=*/true);
    if (!cluster.running()) {
        std::printf("  PostgreSQL: skipped (%s)\n", cluster.skipReason().c_str());
        return 0;
    }
    if (system("pgbench --version >/dev/null 2>&1") != 0)
        std::printf("  (no pgbench: no PostgreSQL floor)\n");
    for (int count : {1, 2, 4}) {
        const std::string database = cluster.CreateDatabase();
        const std::string what = "PostgreSQL " + std::to_string(count) + " process" + (count > 1 ? "es" : "");
        if (!database.empty()) Measure(what, database, count, rounds, &cluster);
    }
    return 0;
}
