// The same storage cases against both stores: SQLite in a temporary file, PostgreSQL in a throwaway
// cluster (skipped, with the reason, where PostgreSQL cannot start).
#include "server/GameStore.h"
#include "server/IdGenerator.h"
#include "server/PostgresGameStore.h"
#include "server/Sha256.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace {

enum class Backend { Sqlite, Postgres };

class StoreBackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            pgtest::PgCluster& cluster = pgtest::SharedCluster();
            if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
            target_ = cluster.CreateDatabase();
            ASSERT_FALSE(target_.empty());
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "mg-store-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir_ = pattern;
            target_ = dir_ + "/game.db";
        }
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::unique_ptr<GameStore> Open(std::string* why = nullptr) {
        StoreOptions options;
        options.database = target_;
        std::string error;
        auto store = OpenGameStore(options, error);
        if (why) *why = error;
        EXPECT_TRUE(store || why) << error;
        return store;
    }
    // The first value of the first row, by SQL outside the store.
    std::string Raw(const std::string& sql) {
        if (GetParam() == Backend::Postgres) return pgtest::PgCluster::Query(target_, sql);
        sqlite3* db = nullptr;
        sqlite3_open(target_.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return value;
    }
    void SetSchemaVersion(int version) {
        Raw(GetParam() == Backend::Postgres
                ? "UPDATE marrowgate_schema SET version = " + std::to_string(version)
                : "PRAGMA user_version = " + std::to_string(version));
    }

    std::string dir_, target_;
};

struct Account {
    std::string accountID, friendID;
};

Account Make(GameStore& store) {
    Account a;
    EXPECT_TRUE(store.CreateAccount(1, a.accountID, a.friendID));
    return a;
}

TEST_P(StoreBackendTest, AccountsProfilesAndUnknownIds) {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->SchemaVersion(), GameStore::kSchemaVersion);
    const Account a = Make(*store), b = Make(*store);
    EXPECT_TRUE(IsAccountIDFormat(a.accountID));
    EXPECT_TRUE(IsFriendIDFormat(a.friendID));
    EXPECT_NE(a.friendID, b.friendID);

    EXPECT_TRUE(store->SetAvatarInfo(a.accountID, "\xE3\x81\x82 nick", 12));
    EXPECT_FALSE(store->SetAvatarInfo(std::string(32, 'f'), "ghost", 1));
    auto profile = store->FindByFriendID(a.friendID);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->nickname, "\xE3\x81\x82 nick");
    EXPECT_EQ(profile->avatarType, 12);
    EXPECT_EQ(profile->bestTime, 0);
    EXPECT_FALSE(store->FindByFriendID("9999999999"));
    EXPECT_EQ(store->FirstTimeOf(b.accountID), 0);
    EXPECT_FALSE(store->FirstTimeOf(std::string(32, 'f')));
    EXPECT_FALSE(store->TimeRankOf(b.accountID)); // no time yet
    EXPECT_TRUE(store->RecordAppIconClick(2, 0, 1));
    // Only the digest of the secret is stored.
    EXPECT_EQ(Raw("SELECT account_hash FROM players WHERE friend_id = '" + a.friendID + "'"),
              Sha256Hex(a.accountID));
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM players WHERE account_hash = '" + a.accountID + "'"), "0");
}

TEST_P(StoreBackendTest, BestScoresRankingsAndTies) {
    auto store = Open();
    ASSERT_TRUE(store);
    const Account a = Make(*store), b = Make(*store), c = Make(*store), d = Make(*store);
    struct Submit {
        const Account* who;
        int score, first, coins;
        bool ok;
    };
    const Submit submits[] = {
        {&a, 20000, 20000, 5, true},
        {&a, 30000, 1, 2, true},           // slower, fewer coins: bests stay
        {&a, 0, 0, 0, true},               // no time: kept
        {&b, 18000, 18000, 5, true},       // coin tie with a, later
        {&c, 18000, 17000, 7, true},       // time tie with b, later
        {&d, 0, 0, 1, true},               // coins only
        {nullptr, 15000, 15000, 9, false}, // unknown account
    };
    const Account ghost{std::string(32, 'e'), ""};
    for (const Submit& s : submits)
        EXPECT_EQ(store->SubmitScore((s.who ? *s.who : ghost).accountID, s.score, s.first, s.coins), s.ok);

    const auto time = store->TimeRanking(10);
    ASSERT_EQ(time.size(), 3u);
    EXPECT_EQ(time[0].friendID, b.friendID);
    EXPECT_EQ(time[1].friendID, c.friendID);
    EXPECT_EQ(time[2].friendID, a.friendID);
    EXPECT_EQ(time[2].score, 20000);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(time[i].rank, i + 1);
    EXPECT_EQ(store->TimeRanking(2).size(), 2u);
    EXPECT_EQ(store->TimeRankOf(b.accountID), 1);
    EXPECT_EQ(store->TimeRankOf(c.accountID), 2);
    EXPECT_EQ(store->TimeRankOf(a.accountID), 3);
    EXPECT_FALSE(store->TimeRankOf(d.accountID));
    EXPECT_EQ(store->FirstTimeOf(a.accountID), 20000); // the first one sent stays

    const auto coins = store->CoinRanking(10);
    ASSERT_EQ(coins.size(), 4u);
    EXPECT_EQ(coins[0].friendID, c.friendID);
    EXPECT_EQ(coins[1].friendID, a.friendID); // 5 coins first
    EXPECT_EQ(coins[2].friendID, b.friendID);
    EXPECT_EQ(coins[3].score, 1);
    EXPECT_TRUE(store->SubmitScore(b.accountID, 0, 0, 6)); // raising later moves b above a
    EXPECT_EQ(store->CoinRanking(10)[1].friendID, b.friendID);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM score_submissions"), "7");
}

// Several connections at once, as several server processes have them.
TEST_P(StoreBackendTest, ConcurrentConnectionsKeepTheBestAndUniqueIds) {
    auto first = Open();
    ASSERT_TRUE(first);
    const Account shared = Make(*first);
    constexpr int kThreads = 4, kScores = 40, kAccounts = 20;
    // Each thread's scores rise and fall against the others'; one of them is the overall best.
    const auto ScoreOf = [](int t, int i) { return 13000 + ((i * 7 + t * 13) % 37) * 10 + t; };
    int best = ScoreOf(0, 0);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kScores; ++i) best = std::min(best, ScoreOf(t, i));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto store = Open();
            if (!store) {
                ++failures;
                return;
            }
            for (int i = 0; i < kScores; ++i) {
                const int score = ScoreOf(t, i);
                if (!store->SubmitScore(shared.accountID, score, score, t * 100 + i)) ++failures;
                if (i < kAccounts) {
                    std::string account, friendID;
                    if (!store->CreateAccount(1, account, friendID)) ++failures;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    auto profile = first->FindByFriendID(shared.friendID);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->bestTime, best);
    EXPECT_EQ(Raw("SELECT coins FROM players WHERE friend_id = '" + shared.friendID + "'"),
              std::to_string((kThreads - 1) * 100 + kScores - 1));
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM score_submissions"), std::to_string(kThreads * kScores));
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM players"), std::to_string(1 + kThreads * kAccounts));
    EXPECT_EQ(Raw("SELECT COUNT(DISTINCT friend_id) FROM players"), std::to_string(1 + kThreads * kAccounts));
}

TEST_P(StoreBackendTest, GroupCommitKeepsTheOthersWhenOneWriteIsRefused) {
    auto store = Open();
    ASSERT_TRUE(store);
    const Account a = Make(*store);
    ASSERT_TRUE(store->BeginGroup());
    EXPECT_TRUE(store->SubmitScore(a.accountID, 14000, 14000, 3));
    EXPECT_FALSE(store->SubmitScore(std::string(32, 'd'), 13000, 13000, 1));
    const Account b = Make(*store);
    EXPECT_TRUE(store->SetAvatarInfo(b.accountID, "b", 4));
    ASSERT_TRUE(store->CommitGroup());
    auto other = Open(); // another connection sees the whole group
    ASSERT_TRUE(other);
    EXPECT_EQ(other->FindByFriendID(a.friendID)->bestTime, 14000);
    EXPECT_EQ(other->FindByFriendID(b.friendID)->nickname, "b");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM score_submissions"), "1");
}

TEST_P(StoreBackendTest, SchemaIsKeptAcrossOpensAndANewerOneIsRefused) {
    std::string friendID;
    {
        auto store = Open();
        ASSERT_TRUE(store);
        friendID = Make(*store).friendID;
    }
    {
        auto again = Open();
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->FindByFriendID(friendID));
    }
    SetSchemaVersion(GameStore::kSchemaVersion + 1);
    std::string error;
    EXPECT_FALSE(Open(&error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM players"), "1"); // untouched
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreBackendTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? std::string("SQLite")
                                                                  : std::string("PostgreSQL");
                         });

// Several processes starting at once on an empty database: one creates the schema, the others wait
// for it, with the advisory lock or with the lock table that stands in for it.
TEST(PostgresSchemaTest, ProcessesStartingTogetherCreateTheSchemaOnce) {
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
    for (bool lockTable : {false, true}) {
        const std::string target = cluster.CreateDatabase();
        ASSERT_FALSE(target.empty());
        std::atomic<int> opened{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back([&] {
                PostgresGameStore store;
                store.UseLockTableForSchema(lockTable);
                std::string error;
                if (store.Open(target, 5000, error) && store.SchemaVersion() == GameStore::kSchemaVersion)
                    ++opened;
                else
                    ADD_FAILURE() << error;
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(opened.load(), 6) << (lockTable ? "lock table" : "advisory lock");
        EXPECT_EQ(pgtest::PgCluster::Query(target, "SELECT COUNT(*) FROM marrowgate_schema"), "1");
        if (lockTable) {
            EXPECT_EQ(pgtest::PgCluster::Query(target, "SELECT COUNT(*) FROM marrowgate_schema_lock"), "0");
        }
    }
}

// A read that the database cancels (here: a table held by another session past the statement
// time-out) must fail its request, never pass for an empty answer; a refused write must not.
TEST(PostgresStoreTest, AStatementTimeOutFailsItsRequest) {
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
    const std::string target = cluster.CreateDatabase();
    PostgresGameStore store;
    std::string error;
    ASSERT_TRUE(store.Open(target, 200, error)) << error;
    ASSERT_TRUE(store.BeginGroup());
    EXPECT_FALSE(store.SubmitScore(std::string(32, 'c'), 13000, 13000, 1)); // unknown account
    EXPECT_TRUE(store.CommitGroup());

    PGconn* blocker = PQconnectdb(target.c_str());
    ASSERT_EQ(PQstatus(blocker), CONNECTION_OK);
    PQclear(PQexec(blocker, "BEGIN"));
    PQclear(PQexec(blocker, "LOCK TABLE players IN ACCESS EXCLUSIVE MODE"));
    ASSERT_TRUE(store.BeginGroup());
    EXPECT_TRUE(store.TimeRanking(10).empty());
    EXPECT_FALSE(store.CommitGroup());
    PQclear(PQexec(blocker, "ROLLBACK"));
    PQfinish(blocker);
    ASSERT_TRUE(store.BeginGroup());
    store.TimeRanking(10);
    EXPECT_TRUE(store.CommitGroup());
    EXPECT_TRUE(store.Healthy());
}

// The link drops between a write's commit and its answer; the store sends the write again on a new
// connection. Each write must still be applied once.
TEST(PostgresStoreTest, AWriteWhoseAnswerWasLostIsAppliedOnce) {
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
    const std::string target = cluster.CreateDatabase();
    PostgresGameStore store;
    std::string error;
    ASSERT_TRUE(store.Open(target, 5000, error)) << error;
    std::string accountID, friendID;
    ASSERT_TRUE(store.CreateAccount(1, accountID, friendID));
    const auto Count = [&](const std::string& sql) { return pgtest::PgCluster::Query(target, sql); };
    const auto Backend = [&] {
        return Count(
            "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = current_database()"
            " AND pid <> pg_backend_pid()");
    };
    std::string madeID, madeFriend;
    struct Case {
        const char* what;
        std::function<bool()> write;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"account", [&] { return store.CreateAccount(1, madeID, madeFriend); },
         [&] {
             EXPECT_EQ(Count("SELECT COUNT(*) FROM players"), "2");
             EXPECT_EQ(
                 Count("SELECT friend_id FROM players WHERE account_hash = '" + Sha256Hex(madeID) + "'"),
                 madeFriend);
         }},
        {"score", [&] { return store.SubmitScore(accountID, 14000, 14000, 6); },
         [&] {
             EXPECT_EQ(Count("SELECT COUNT(*) FROM score_submissions"), "1");
             EXPECT_EQ(
                 Count("SELECT best_time || ',' || coins FROM players WHERE friend_id = '" + friendID + "'"),
                 "14000,6");
         }},
        {"app icon click", [&] { return store.RecordAppIconClick(2, 5, 1); },
         [&] { EXPECT_EQ(Count("SELECT COUNT(*) FROM app_icon_clicks"), "1"); }},
        {"avatar", [&] { return store.SetAvatarInfo(accountID, "twice", 3); },
         [&] {
             EXPECT_EQ(Count("SELECT nickname FROM players WHERE friend_id = '" + friendID + "'"), "twice");
         }},
    };
    // Alone, each write commits by itself and is sent again after the drop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Backend();
        store.TerminateBackendAfterNextStatement();
        EXPECT_TRUE(c.write());
        EXPECT_NE(Backend(), before); // the statement did run again, on a new connection
        c.check();
    }
    // In a group the writes share one transaction, which goes with its connection: the group fails
    // whole, nothing of it stays, and the next group is served on a new connection.
    store.TerminateBackendAfterNextStatement();
    ASSERT_TRUE(store.BeginGroup());
    store.SubmitScore(accountID, 13000, 13000, 9);
    EXPECT_FALSE(store.CreateAccount(1, madeID, madeFriend));
    EXPECT_FALSE(store.CommitGroup());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM score_submissions"), "1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM players"), "2");
    ASSERT_TRUE(store.BeginGroup());
    EXPECT_TRUE(store.SubmitScore(accountID, 13000, 13000, 9));
    EXPECT_TRUE(store.CommitGroup());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM score_submissions"), "2");
}

// A reconnect whose statements could not all be prepared (a lock held them past the time-out) is
// not kept: the next request connects again instead of failing on the missing statements.
TEST(PostgresStoreTest, AReconnectThatCouldNotPrepareIsNotKept) {
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
    const std::string target = cluster.CreateDatabase();
    PostgresGameStore store;
    std::string error;
    ASSERT_TRUE(store.Open(target, 300, error)) << error;
    std::string accountID, friendID;
    ASSERT_TRUE(store.CreateAccount(1, accountID, friendID));
    PGconn* blocker = PQconnectdb(target.c_str());
    ASSERT_EQ(PQstatus(blocker), CONNECTION_OK);
    PQclear(PQexec(blocker, "BEGIN"));
    PQclear(PQexec(blocker, "LOCK TABLE score_submissions IN ACCESS EXCLUSIVE MODE"));
    pgtest::PgCluster::Query(target, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                     " WHERE datname = current_database() AND pid <> pg_backend_pid()"
                                     " AND pid <> " +
                                         std::to_string(PQbackendPID(blocker)));
    EXPECT_FALSE(store.FindByFriendID(friendID)); // reconnects, and preparing waits on the lock
    PQclear(PQexec(blocker, "ROLLBACK"));
    PQfinish(blocker);
    EXPECT_TRUE(store.SubmitScore(accountID, 14000, 14000, 2));
    EXPECT_EQ(store.FindByFriendID(friendID)->bestTime, 14000);
}

// A kept ranking answer is good until any process commits a score or an avatar: the token another
// process reads (here: a store with a feed of its own) holds still until then and moves after.
TEST(PostgresStoreTest, TheChangeTokenMovesWhenAnyProcessWritesWhatARankingShows) {
    pgtest::PgCluster& cluster = pgtest::SharedCluster();
    if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
    const std::string target = cluster.CreateDatabase();
    PostgresGameStore writer, reader;
    std::string error;
    ASSERT_TRUE(writer.Open(target, 5000, error)) << error;
    ASSERT_TRUE(reader.Open(target + " application_name=other-process", 5000, error)) << error;
    const auto WaitForToken = [&](const std::function<bool(std::optional<uint64_t>)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done(reader.ChangeToken()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return reader.ChangeToken();
    };
    const std::optional<uint64_t> start = WaitForToken([](auto token) { return token.has_value(); });
    ASSERT_TRUE(start) << "the feed never listened";
    std::string accountID, friendID;
    ASSERT_TRUE(writer.CreateAccount(1, accountID, friendID));
    EXPECT_EQ(reader.ChangeToken(), start); // nothing a ranking shows
    std::optional<uint64_t> last = start;
    const std::function<bool()> writes[] = {[&] { return writer.SubmitScore(accountID, 14000, 14000, 2); },
                                            [&] { return writer.SetAvatarInfo(accountID, "Kai", 4); }};
    for (const auto& write : writes) {
        ASSERT_TRUE(writer.BeginGroup());
        ASSERT_TRUE(write());
        ASSERT_TRUE(writer.CommitGroup());
        const std::optional<uint64_t> now = WaitForToken([&](auto token) { return token && token != last; });
        EXPECT_NE(now, last);
        last = now;
    }
}

// The file holds every player's account hash: it, its -wal and its -shm are the server's alone, made so
// under a permissive umask and tightened when an older server left them readable.
TEST(SqliteStoreTest, TheDatabaseFilesAreOnlyTheServersUsers) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mg-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern, path = dir + "/game.db";
    const mode_t oldMask = umask(022);
    const auto Mode = [](const std::string& file) {
        struct stat info {};
        return stat(file.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    StoreOptions options;
    options.database = path;
    sqlite3* keep = nullptr; // holds the -wal and -shm from one start to the next
    for (const char* start : {"new", "left readable"}) {
        SCOPED_TRACE(start);
        std::string error;
        auto store = OpenGameStore(options, error);
        ASSERT_TRUE(store) << error;
        std::string accountID, friendID;
        ASSERT_TRUE(store->CreateAccount(1, accountID, friendID));
        if (!keep) {
            ASSERT_EQ(sqlite3_open(path.c_str(), &keep), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(keep, "SELECT COUNT(*) FROM players", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(Mode(path + suffix), 0600) << suffix;
        for (const char* suffix : {"", "-wal", "-shm"}) chmod((path + suffix).c_str(), 0644);
    }
    sqlite3_close(keep);
    umask(oldMask);
    std::filesystem::remove_all(dir);
}

TEST(DatabaseTargetTest, KindAndLoggedFormNeverShowAPassword) {
    struct Case {
        const char* target;
        bool postgres;
        const char* shown; // a part of the logged form
    };
    const Case cases[] = {
        {"marrowgate-server.db", false, "marrowgate-server.db"},
        {"/var/lib/mg/a=b.db", false, "a=b.db"},
        {"postgresql://game:s3cret@db.example:5433/mg", true, "host=db.example"},
        {"postgres://game:s3cret@db.example/mg?sslmode=require", true, "dbname=mg"},
        {"host=/run/pg dbname=mg user=game password=s3cret", true, "user=game"},
        {" dbname = mg password = 's3cret'", true, "dbname=mg"},
        {"postgresql://game:s3cret@[bad", true, "postgresql"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPostgresTarget(c.target), c.postgres) << c.target;
        const std::string shown = DescribeDatabase(c.target);
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.target << " -> " << shown;
        EXPECT_EQ(shown.find("s3cret"), std::string::npos) << c.target << " -> " << shown;
    }
}

} // namespace
