// marrowgate-server admin against both stores: the top of a ranking, and the three moderation steps,
// without ever showing an account ID.
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/AdminCommand.h"
#include "server/GameStore.h"
#include "test_server_harness.h"
#include "tests/support/pg_cluster.h"

#include <gtest/gtest.h>

namespace {

enum class Backend { Sqlite, Postgres };

struct Output {
    int code = 0;
    std::string out, err;
};

class AdminCommandTest : public testing::TestWithParam<Backend> {
protected:
    // Each test gets its own new database holding just the three players below. GTEST_SKIP returns
    // from SetUp, so without a cluster store_ stays null and no test body runs; TearDown still
    // runs and copes, as dir_ is then empty.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            pgtest::PgCluster& cluster = pgtest::SharedCluster();
            if (!cluster.running()) GTEST_SKIP() << cluster.skipReason();
            target_ = cluster.CreateDatabase();
            ASSERT_FALSE(target_.empty());
        } else {
            dir_ = testserver::MakeTempDir();
            target_ = dir_ + "/game.db";
        }
        StoreOptions options;
        options.database = target_;
        std::string error;
        store_ = OpenGameStore(options, error);
        ASSERT_TRUE(store_) << error;
        // Three players: the fastest has the fewest coins.
        const struct {
            // The escape \x1b ends at '[', which is no hex digit, so Bo's nickname holds a real
            // ESC byte followed by "[2J", a terminal's clear-screen sequence. The ranking test
            // needs it to see the output escaped.
            const char* nickname;
            int32_t time, coins;
        } players[] = {{"Ann", 9000, 3}, {"Bo\x1b[2J", 12000, 7}, {"Cy", 15000, 11}};
        for (const auto& p : players) {
            // A new Player for each pass: CreateAccount fills in both IDs, and the two calls after
            // it need the accountID it gave.
            Player player;
            ASSERT_TRUE(store_->CreateAccount(1, player.accountID, player.friendID));
            ASSERT_TRUE(store_->SetAvatarInfo(player.accountID, p.nickname, 2));
            ASSERT_TRUE(store_->SubmitScore(player.accountID, p.time, p.time, p.coins));
            players_.push_back(player);
        }
    }
    void TearDown() override {
        // The store is closed before its directory goes, so no open database file is left behind
        // in it. With Postgres dir_ is empty and there is nothing to remove here.
        store_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Runs one command in this process and captures both of its streams. The command gets the
    // config and not store_, so it reaches the players through the database itself, while store_
    // stays open beside it for the checks.
    Output Admin(std::vector<std::string> words) {
        ServerConfig config;
        config.databasePath = target_;
        Output result;
        char *out = nullptr, *err = nullptr;
        size_t outSize = 0, errSize = 0;
        FILE* outFile = open_memstream(&out, &outSize);
        FILE* errFile = open_memstream(&err, &errSize);
        result.code = RunAdminCommand(config, words, outFile, errFile);
        // open_memstream promises a valid buffer and size only after a flush or close, so both
        // streams are closed before the text is copied. The buffers then belong to the caller,
        // hence the two free calls.
        std::fclose(outFile);
        std::fclose(errFile);
        result.out = out;
        result.err = err;
        std::free(out);
        std::free(err);
        // Checked on each call, whatever the command or its exit code. players_ keeps the IDs of
        // players already removed from the store, so those are looked for as well.
        for (const Player& p : players_) {
            EXPECT_EQ(result.out.find(p.accountID), std::string::npos);
            EXPECT_EQ(result.err.find(p.accountID), std::string::npos);
        }
        return result;
    }
    // Tells by friendID whether a ranking holds the player, at whatever rank.
    static bool Lists(const std::vector<RankingRow>& rows, const std::string& friendID) {
        for (const RankingRow& row : rows)
            if (row.friendID == friendID) return true;
        return false;
    }

    // accountID is what the store's writes take to act for a player; friendID is what the rankings
    // show and the admin commands accept.
    struct Player {
        std::string accountID, friendID;
    };
    std::string dir_, target_;
    std::unique_ptr<GameStore> store_;
    std::vector<Player> players_;
};

TEST_P(AdminCommandTest, TopListsTheRankingInOrderWithSafeNicknames) {
    // Two rows asked for out of three players, so the limit shows: Ann (9000) and Bo (12000) fit,
    // Cy (15000) must be missing.
    const Output time = Admin({"top", "time", "2"});
    ASSERT_EQ(time.code, 0) << time.err;
    // The position of a friend ID in the text stands for its rank: an earlier offset means a
    // higher place.
    const size_t ann = time.out.find(players_[0].friendID), bo = time.out.find(players_[1].friendID);
    ASSERT_NE(ann, std::string::npos) << time.out;
    ASSERT_NE(bo, std::string::npos) << time.out;
    EXPECT_LT(ann, bo);
    EXPECT_EQ(time.out.find(players_[2].friendID), std::string::npos) << "more than asked for";
    // Ann's stored 9000 is printed divided by 100 with two decimals.
    EXPECT_NE(time.out.find("90.00"), std::string::npos) << time.out;
    // A nickname cannot drive the operator's terminal.
    EXPECT_EQ(time.out.find('\x1b'), std::string::npos);
    // The ESC byte comes out as the four visible characters \x1b, and the rest of the nickname
    // stays as it was.
    EXPECT_NE(time.out.find("Bo\\x1b[2J"), std::string::npos) << time.out;

    const Output coins = Admin({"top", "coins"});
    ASSERT_EQ(coins.code, 0) << coins.err;
    // The reverse of the time order: Cy's 11 coins come before Ann's 3, so a command that printed
    // the time ranking for both words would fail here.
    EXPECT_LT(coins.out.find(players_[2].friendID), coins.out.find(players_[0].friendID));
}

TEST_P(AdminCommandTest, ModerationStepsChangeOnlyTheirPlayer) {
    const std::string ann = players_[0].friendID, bo = players_[1].friendID, cy = players_[2].friendID;
    EXPECT_EQ(Admin({"remove-scores", ann}).code, 0);
    EXPECT_FALSE(Lists(store_->TimeRanking(10), ann));
    EXPECT_FALSE(Lists(store_->CoinRanking(10), ann));
    ASSERT_TRUE(store_->FindByFriendID(ann)); // still a player
    EXPECT_EQ(store_->FindByFriendID(ann)->bestTime, 0);
    EXPECT_EQ(store_->FirstTimeOf(players_[0].accountID), 0);
    // A later score counts again, from scratch.
    EXPECT_TRUE(store_->SubmitScore(players_[0].accountID, 20000, 20000, 1));
    EXPECT_EQ(store_->FindByFriendID(ann)->bestTime, 20000);

    EXPECT_EQ(Admin({"reset-nickname", bo}).code, 0);
    EXPECT_EQ(store_->FindByFriendID(bo)->nickname, "");
    // Losing the nickname costs Bo no score: the row stays in the ranking with an empty name.
    EXPECT_TRUE(Lists(store_->TimeRanking(10), bo));

    const Output removed = Admin({"remove-player", cy});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_FALSE(store_->FindByFriendID(cy));
    EXPECT_FALSE(Lists(store_->CoinRanking(10), cy));
    // Removal must also end the account ID, or a client that still holds it could go on writing
    // scores for a player who no longer exists.
    EXPECT_FALSE(store_->SubmitScore(players_[2].accountID, 100, 100, 1)) << "the account still works";
    EXPECT_EQ(store_->FindByFriendID(ann)->nickname, "Ann");
    EXPECT_TRUE(Lists(store_->CoinRanking(10), bo));

    // Twice: the player is gone.
    const Output again = Admin({"remove-player", cy});
    // 1 means a well-formed command that could not be carried out; the bad command lines in the
    // next test give 2.
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("no player " + cy), std::string::npos) << again.err;
}

TEST_P(AdminCommandTest, BadCommandLinesAreRefusedBeforeTheStoreIsTouched) {
    // Covers no command, a missing or unknown ranking, a count of zero, a missing player, a friend
    // ID that is too short, and an unknown command. The case with an account ID in place of a
    // friend ID also makes Admin check that the error text does not repeat it.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{},
                                               {"top"},
                                               {"top", "names"},
                                               {"top", "time", "0"},
                                               {"remove-player"},
                                               {"remove-player", "12345"},
                                               {"remove-player", players_[0].accountID},
                                               {"drop-everything", "x"}}) {
        EXPECT_EQ(Admin(words).code, 2) << (words.empty() ? "" : words[0]);
    }
    // Ann is the player whose account ID was passed to remove-player above; she must still be
    // there.
    EXPECT_TRUE(store_->FindByFriendID(players_[0].friendID));
}

INSTANTIATE_TEST_SUITE_P(Stores, AdminCommandTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? std::string("Sqlite")
                                                                  : std::string("Postgres");
                         });

TEST(AdminCommandStoreTest, AMissingSqliteFileIsNotCreated) {
    const std::string dir = testserver::MakeTempDir();
    ServerConfig config;
    config.databasePath = dir + "/typo.db";
    FILE* sink = std::fopen("/dev/null", "w");
    // The command line is right, so the code is 1 and not 2. SQLite creates a missing file when
    // opened with its default flags, and a mistyped path would then look like an empty game.
    EXPECT_EQ(RunAdminCommand(config, {"top", "time"}, sink, sink), 1);
    std::fclose(sink);
    EXPECT_FALSE(std::filesystem::exists(config.databasePath));
    std::filesystem::remove_all(dir);
}

// The running server's cached ranking answer must not outlive a change made beside it.
TEST(AdminCommandStoreTest, ARunningServerAnswersWithTheChangeAtOnce) {
    testserver::RunningServer server;
    ASSERT_TRUE(server.started()) << server.error();
    std::vector<std::string> friends;
    std::string accountID;
    // The faster player is made first, so friends is already in the order the time ranking should
    // have.
    for (int32_t time : {20000, 30000}) {
        CPacketSystemReqMakeAccount make;
        make.Create(1);
        auto reply = testserver::Exchange(server.port(), make);
        CPacketSystemResMakeAccount made;
        ASSERT_TRUE(reply && made.SetPacket(reply->data(), reply->size()));
        // After the loop this holds the second player's ID. That player stays in the ranking, so
        // the same request serves before and after the removal.
        accountID = made.GetAccountID();
        friends.push_back(made.GetFriendID());
        CPacketScoreSendScore score;
        score.Create(made.GetAccountID(), time, time, 5);
        testserver::RawClient client(server.port());
        testserver::Bytes accept;
        ASSERT_TRUE(client.ReadBody(accept));
        client.SendBody(score.GetData(), score.GetDataSize());
        // A score gets no answer; the server's close is the sign that it is done with the request.
        ASSERT_TRUE(client.WaitClosed());
    }
    auto timeRanking = [&] {
        CPacketScoreReqRanking request;
        request.Create(accountID);
        auto reply = testserver::Exchange(server.port(), request);
        CPacketScoreResRanking ranking;
        std::vector<std::string> listed;
        if (reply && ranking.SetPacket(reply->data(), reply->size()))
            for (const ScoreResRankingInfo& row : ranking.GetScoreResRankingInfo())
                listed.push_back(row.friendID);
        // A failed exchange gives an empty list, which matches neither of the expected rankings.
        return listed;
    };
    EXPECT_EQ(timeRanking(), friends); // answered, and now cached
    FILE* sink = std::fopen("/dev/null", "w");
    // The command works on the server's database from outside the server's own loops, so the
    // cached ranking has to notice a change that no client request made.
    EXPECT_EQ(RunAdminCommand(server.config(), {"remove-scores", friends[0]}, sink, sink), 0);
    std::fclose(sink);
    EXPECT_EQ(timeRanking(), std::vector<std::string>{friends[1]});
}

} // namespace
