// Several server processes on one PostgreSQL database, as a deployment behind a load balancer runs
// them; and the server's answers when its database stalls or goes away.
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/Sha256.h"
#include "server/test_server_harness.h"
#include "server/websocket_test_client.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using testserver::Bytes;
using testserver::Exchange;
using testserver::HttpGet;
using testserver::ServerProcess;

struct Account {
    std::string accountID, friendID;
};

std::optional<Account> MakeAccount(int port) {
    CPacketSystemReqMakeAccount request;
    request.Create(1);
    auto answer = Exchange(port, request);
    CPacketSystemResMakeAccount made;
    if (!answer || !made.SetPacket(answer->data(), answer->size())) return std::nullopt;
    return Account{made.GetAccountID(), made.GetFriendID()};
}

// A request without an answer packet: true when the server closed cleanly after reading it.
bool SendWithoutAnswer(int port, const CPacketBase& request) {
    bool closed = false;
    return !Exchange(port, request, &closed) && closed;
}

std::optional<CPacketScoreResRanking> Ranking(int port) {
    CPacketScoreReqRanking request;
    request.Create("");
    auto answer = Exchange(port, request);
    CPacketScoreResRanking ranking;
    if (!answer || !ranking.SetPacket(answer->data(), answer->size())) return std::nullopt;
    return ranking;
}

class PostgresServersTest : public testing::Test {
protected:
    void SetUp() override {
        if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
            GTEST_SKIP() << "marrowgate-server is not built";
        pgtest::PgCluster& cluster = pgtest::SharedCluster();
        if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
        target_ = cluster.CreateDatabase();
        ASSERT_FALSE(target_.empty());
    }
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> more = {}) {
        std::vector<std::string> flags = {"--db", target_, "--quiet", "--http-listen", "off"};
        flags.insert(flags.end(), more.begin(), more.end());
        auto server = std::make_unique<ServerProcess>(flags);
        EXPECT_GT(server->port(), 0) << server->output();
        return server;
    }
    std::string Sql(const std::string& sql) { return pgtest::PgCluster::Query(target_, sql); }
    std::string DatabaseName() const { return target_.substr(target_.rfind('=') + 1); }
    std::vector<std::string> WithHttp(std::vector<std::string> more) {
        more.insert(more.end(), {"--http-listen", "127.0.0.1:0", "--content-dir",
                                 std::string(MG_SOURCE_DIR) + "/server/content"});
        return more;
    }

    std::string target_;
};

TEST_F(PostgresServersTest, AnAccountMadeThroughOneServerIsFoundThroughTheOther) {
    // b on one connection: its rankings are read by the worker that made its writes.
    auto a = Start(), b = Start({"--game-loops", "1", "--db-workers", "1"});
    ASSERT_TRUE(a->port() > 0 && b->port() > 0);
    auto made = MakeAccount(a->port());
    ASSERT_TRUE(made);
    CPacketAvatarSetAvatarInfo avatar;
    avatar.Create(made->accountID, "Kai", 7);
    EXPECT_TRUE(SendWithoutAnswer(a->port(), avatar));

    CPacketSystemReqCheckFriendID check;
    check.Create(made->friendID);
    auto answer = Exchange(b->port(), check);
    CPacketSystemResCheckFriendID checked;
    ASSERT_TRUE(answer && checked.SetPacket(answer->data(), answer->size()));
    EXPECT_GT(checked.GetResult(), 0);
    EXPECT_EQ(checked.GetNickname(), "Kai");

    // Rankings read through either server follow writes made through the other, and through the
    // writer itself.
    for (int score : {15000, 14000}) {
        // Rankings read before the write must not go stale.
        ASSERT_TRUE(Ranking(a->port()));
        ASSERT_TRUE(Ranking(b->port()));
        CPacketScoreSendScore send;
        send.Create(made->accountID, score, 15000, 2);
        EXPECT_TRUE(SendWithoutAnswer(b->port(), send));
        for (const int port : {a->port(), b->port()}) {
            SCOPED_TRACE(port == a->port() ? "read through the other" : "read through the writer");
            auto ranking = Ranking(port);
            ASSERT_TRUE(ranking);
            ASSERT_EQ(ranking->GetScoreResRankingInfo().size(), 1u);
            EXPECT_EQ(ranking->GetScoreResRankingInfo()[0].score, score);
            EXPECT_EQ(ranking->GetScoreResRankingInfo()[0].nickname, "Kai");
        }
    }
    CPacketAvatarReqInfo info;
    info.AddFriendID(made->friendID);
    info.Create();
    answer = Exchange(b->port(), info);
    CPacketAvatarResInfo records;
    ASSERT_TRUE(answer && records.SetPacket(answer->data(), answer->size()));
    ASSERT_EQ(records.GetAvatarResInfo().size(), 1u);
    EXPECT_EQ(records.GetAvatarResInfo()[0].type, 7);
    EXPECT_EQ(records.GetAvatarResInfo()[0].score, 14000);
}

// 50 clients spread over two servers make 1,000 requests in all. With kill, one server is killed
// part-way and its clients go over to the other one, as behind a load balancer.
class PostgresBurstTest : public PostgresServersTest, public testing::WithParamInterface<bool> {};

TEST_P(PostgresBurstTest, FiftyClientsOverTwoServersLoseNoAcknowledgedWrite) {
    const bool killOne = GetParam();
    auto a = Start(), b = Start();
    ASSERT_TRUE(a->port() > 0 && b->port() > 0);
    const int ports[2] = {a->port(), b->port()};
    constexpr int kClients = 50, kPerClient = 20, kShared = 25;
    std::vector<Account> accounts;
    for (int i = 0; i < kShared; ++i) {
        auto made = MakeAccount(ports[i % 2]);
        ASSERT_TRUE(made);
        accounts.push_back(*made);
    }

    std::atomic<bool> killed{false};
    std::atomic<int> done{0}, lost{0}, retried{0};
    std::mutex mutex;
    std::map<std::string, std::vector<int>> ackedScores; // by account ID
    std::vector<Account> madeInBurst;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Clients c and c + 25 write to the same account through different servers.
            const Account& mine = accounts[c % kShared];
            for (int i = 0; i < kPerClient; ++i) {
                bool ok = false;
                for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
                    const int port = ports[(c + attempt) % 2];
                    if (attempt > 0) ++retried;
                    switch (i % 4) {
                    case 0: {
                        const int score = 12001 + (c * 7919 + i * 104729) % 50000;
                        CPacketScoreSendScore send;
                        send.Create(mine.accountID, score, score, i);
                        // A clean close from the server that gets killed counts as the
                        // acknowledgement only before the kill: a killed process's sockets close
                        // cleanly too. Unsure writes go again to the other server.
                        ok = SendWithoutAnswer(port, send) && (port != ports[0] || !killed.load());
                        if (ok) {
                            std::lock_guard<std::mutex> lock(mutex);
                            ackedScores[mine.accountID].push_back(score);
                        }
                        break;
                    }
                    case 1:
                        if (auto made = MakeAccount(port)) {
                            std::lock_guard<std::mutex> lock(mutex);
                            madeInBurst.push_back(*made);
                            ok = true;
                        }
                        break;
                    case 2:
                        ok = Ranking(port).has_value();
                        break;
                    default: {
                        CPacketSystemReqCheckFriendID check;
                        check.Create(mine.friendID);
                        auto answer = Exchange(port, check);
                        CPacketSystemResCheckFriendID checked;
                        ok = answer && checked.SetPacket(answer->data(), answer->size()) &&
                             checked.GetResult() > 0;
                        break;
                    }
                    }
                    if (!killOne) break; // without a kill, every first try must succeed
                }
                if (!ok) ++lost;
                ++done;
            }
        });
    }
    if (killOne) {
        while (done.load() < kClients * kPerClient / 3) std::this_thread::yield();
        killed = true;
        a->Kill();
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(lost.load(), 0) << "retried " << retried.load();
    if (!killOne) {
        EXPECT_EQ(retried.load(), 0);
    }

    // Every acknowledged account and score is there, and the best of each account is kept.
    EXPECT_EQ(Sql("SELECT COUNT(*) - COUNT(DISTINCT friend_id) FROM players"), "0");
    for (const Account& made : madeInBurst)
        EXPECT_EQ(
            Sql("SELECT friend_id FROM players WHERE account_hash = '" + Sha256Hex(made.accountID) + "'"),
            made.friendID);
    for (const auto& [accountID, scores] : ackedScores) {
        const std::string hash = Sha256Hex(accountID);
        EXPECT_EQ(Sql("SELECT best_time FROM players WHERE account_hash = '" + hash + "'"),
                  std::to_string(*std::min_element(scores.begin(), scores.end())));
        const long stored = std::stol(Sql("SELECT COUNT(*) FROM score_submissions s JOIN players p ON"
                                          " p.id = s.player_id WHERE p.account_hash = '" +
                                          hash + "'"));
        EXPECT_GE(stored, static_cast<long>(scores.size()));
    }
    // The surviving server's ranking agrees with the table.
    auto ranking = Ranking(b->port());
    ASSERT_TRUE(ranking);
    ASSERT_FALSE(ranking->GetScoreResRankingInfo().empty());
    EXPECT_EQ(std::to_string(ranking->GetScoreResRankingInfo()[0].score),
              Sql("SELECT MIN(best_time) FROM players"));
}

INSTANTIATE_TEST_SUITE_P(Burst, PostgresBurstTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OneServerKilled") : std::string("BothRunning");
                         });

TEST_F(PostgresServersTest, SeveralProcessesShareOnePortWithReusePort) {
    // Bind once to learn a free port, then start two servers on it.
    auto first = Start({"--reuse-port"});
    ASSERT_GT(first->port(), 0);
    const std::string listen = "127.0.0.1:" + std::to_string(first->port());
    ServerProcess second(
        {"--listen", listen, "--db", target_, "--quiet", "--http-listen", "off", "--reuse-port"});
    EXPECT_EQ(second.port(), first->port()) << second.output();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(MakeAccount(first->port()));
    first->Kill(); // the port keeps serving through the other process
    EXPECT_TRUE(MakeAccount(second.port()));
}

// A database that stops answering turns into the failure answer (no answer, a reset) within the
// time-out, and the server serves again once it answers.
TEST_F(PostgresServersTest, AStalledDatabaseGivesTheFailureAnswerInTime) {
    auto server = Start({"--db-timeout", "400", "--db-workers", "2"});
    ASSERT_GT(server->port(), 0);
    ASSERT_TRUE(MakeAccount(server->port()));
    // Another session holds the players table; every statement on it waits.
    PGconn* blocker = PQconnectdb(target_.c_str());
    ASSERT_EQ(PQstatus(blocker), CONNECTION_OK);
    PQclear(PQexec(blocker, "BEGIN"));
    PQclear(PQexec(blocker, "LOCK TABLE players IN ACCESS EXCLUSIVE MODE"));
    const auto start = std::chrono::steady_clock::now();
    bool closed = false, reset = false;
    CPacketSystemReqMakeAccount request;
    request.Create(1);
    EXPECT_FALSE(Exchange(server->port(), request, &closed, &reset));
    EXPECT_TRUE(reset && !closed);
    // A read that stalls gets no answer either, never an empty ranking.
    CPacketScoreReqRanking ranking;
    ranking.Create("");
    EXPECT_FALSE(Exchange(server->port(), ranking, &closed, &reset));
    EXPECT_TRUE(reset && !closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    PQclear(PQexec(blocker, "ROLLBACK"));
    PQfinish(blocker);
    EXPECT_TRUE(MakeAccount(server->port()));
}

TEST_F(PostgresServersTest, HealthFollowsTheDatabase) {
    auto server = Start({"--http-listen", "127.0.0.1:0", "--content-dir",
                         std::string(MG_SOURCE_DIR) + "/server/content", "--db-workers", "1"});
    ASSERT_GT(server->httpPort(), 0) << server->output();
    std::string reply;
    ASSERT_TRUE(HttpGet(server->httpPort(), "/health", reply));
    EXPECT_NE(reply.find("200 OK"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"database\":\"ok\""), std::string::npos) << reply;

    // The database refuses this server: its connection is ended and a new one is not let in.
    const std::string name = target_.substr(target_.rfind('=') + 1);
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    ASSERT_TRUE(cluster.Exec("postgres", "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false"));
    ASSERT_TRUE(
        cluster.Exec("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                     name + "' AND application_name = 'marrowgate-server'"));
    const auto Wait = [&](const char* status) {
        return testserver::WaitForReply(server->httpPort(), "/health", {status}, reply);
    };
    EXPECT_TRUE(Wait("503 ")) << reply;
    EXPECT_NE(reply.find("unreachable"), std::string::npos) << reply;
    ASSERT_TRUE(cluster.Exec("postgres", "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"));
    EXPECT_TRUE(Wait("200 OK")) << reply;
    EXPECT_TRUE(MakeAccount(server->port()));
}

// A frozen database (every PostgreSQL process stopped) shows on /health within its deadline, though
// the workers' last pings were fine, with the request that timed out meanwhile; it recovers after.
TEST_F(PostgresServersTest, HealthSaysAFrozenDatabaseIsDownWithinItsDeadline) {
    auto server = Start(WithHttp({"--db-timeout", "400", "--db-workers", "2"}));
    ASSERT_GT(server->httpPort(), 0) << server->output();
    std::string reply;
    ASSERT_TRUE(HttpGet(server->httpPort(), "/health", reply));
    EXPECT_NE(reply.find("200 OK"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"timed_out\":0,"), std::string::npos) << reply;
    {
        pgtest::PauseScope frozen(pgtest::SharedCluster());
        ASSERT_TRUE(frozen.paused());
        bool closed = false, reset = false;
        CPacketSystemReqMakeAccount request;
        request.Create(1);
        EXPECT_FALSE(Exchange(server->port(), request, &closed, &reset));
        EXPECT_TRUE(reset);
        EXPECT_TRUE(
            testserver::WaitForReply(server->httpPort(), "/health", {"503 ", "\"timed_out\":1,"}, reply))
            << reply;
    }
    EXPECT_TRUE(testserver::WaitForReply(server->httpPort(), "/health", {"200 OK"}, reply)) << reply;
    EXPECT_TRUE(MakeAccount(server->port()));
}

// Score writes from several clients on both transports while the database goes away and comes back.
// Each write ends either in order (it is stored) or as not done (a reset, or WebSocket close 1011);
// none ends in order without being stored, and none ends any other way.
TEST_F(PostgresServersTest, WritesDuringAnOutageAreStoredOrToldTheyFailed) {
    auto server = Start(WithHttp({"--db-timeout", "1500", "--db-workers", "2"}));
    ASSERT_GT(server->httpPort(), 0) << server->output();
    const auto account = MakeAccount(server->port());
    ASSERT_TRUE(account);
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    const std::string name = DatabaseName();
    constexpr int kClients = 4, kWrites = 60;
    for (const bool webSocket : {false, true}) {
        SCOPED_TRACE(webSocket ? "WebSocket" : "game port");
        const int base = webSocket ? 500000 : 100000; // each write's coin count names it
        std::mutex mutex;
        std::vector<int> acknowledged, failed;
        int other = 0;
        std::atomic<int> finished{0}, failures{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                for (int i = 0; i < kWrites; ++i) {
                    const int coins = base + c * 1000 + i;
                    CPacketScoreSendScore score;
                    score.Create(account->accountID, 0, 0, coins);
                    bool done = false, notDone = false;
                    if (webSocket) {
                        wstest::WsClient client(server->httpPort(), 5000);
                        const int code = client.SendOnly(score);
                        done = code == websocket::kCloseNormal;
                        notDone = code == websocket::kCloseInternalError;
                    } else {
                        EXPECT_FALSE(Exchange(server->port(), score, &done, &notDone));
                    }
                    std::lock_guard<std::mutex> lock(mutex);
                    if (done)
                        acknowledged.push_back(coins);
                    else if (notDone)
                        failed.push_back(coins);
                    else
                        ++other;
                    ++finished;
                    if (notDone) ++failures;
                }
            });
        }
        // A fifth of the way in, the database ends this server's sessions and lets no new one in,
        // until a few writes have been told that they failed.
        const auto WaitFor = [](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        WaitFor([&] { return finished.load() >= kClients * kWrites / 5; });
        ASSERT_TRUE(cluster.Exec("postgres", "ALTER DATABASE " + name + " ALLOW_CONNECTIONS false"));
        cluster.Exec("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                     name + "' AND application_name = 'marrowgate-server'");
        WaitFor([&] { return failures.load() >= 5 || finished.load() == kClients * kWrites; });
        ASSERT_TRUE(cluster.Exec("postgres", "ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"));
        for (std::thread& t : clients) t.join();

        std::string list;
        for (int coins : acknowledged) list += (list.empty() ? "" : ",") + std::to_string(coins);
        const std::string range =
            "coins BETWEEN " + std::to_string(base) + " AND " + std::to_string(base + 9999);
        const int stored = std::atoi(Sql("SELECT COUNT(*) FROM score_submissions WHERE " + range).c_str());
        const int storedAcknowledged =
            list.empty()
                ? 0
                : std::atoi(
                      Sql("SELECT COUNT(*) FROM score_submissions WHERE coins IN (" + list + ")").c_str());
        std::printf("%s: %d writes, %zu acknowledged, %zu told failed, %d neither; %d stored\n",
                    webSocket ? "WebSocket" : "game port", kClients * kWrites, acknowledged.size(),
                    failed.size(), other, stored);
        EXPECT_EQ(other, 0);
        EXPECT_GE(failed.size(), 1u);                            // the outage was seen
        EXPECT_EQ(storedAcknowledged, int(acknowledged.size())); // nothing acknowledged is missing
        EXPECT_LE(stored, int(acknowledged.size() + failed.size()));
        EXPECT_TRUE(MakeAccount(server->port())); // and it serves again
    }
}

TEST(PostgresStartTest, AnUnreachableDatabaseStopsTheStartWithAMessageAndNoPassword) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    // Nothing listens on port 1; the password must not reach the log.
    setenv("MARROWGATE_DB", "postgresql://game:s3cret@127.0.0.1:1/mg?connect_timeout=2", 1);
    ServerProcess server({"--http-listen", "off"});
    unsetenv("MARROWGATE_DB");
    EXPECT_EQ(server.port(), 0);
    const int status = server.StopWith(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << server.output();
    EXPECT_NE(server.output().find("cannot connect to PostgreSQL"), std::string::npos) << server.output();
    EXPECT_NE(server.output().find("host=127.0.0.1"), std::string::npos) << server.output();
    EXPECT_EQ(server.output().find("s3cret"), std::string::npos) << server.output();
}

} // namespace
