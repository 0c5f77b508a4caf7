/*
 * Drives running servers over sockets with the game's packet classes and judges them by their
 * answers, by how the connection ends and by what is left in SQLite. One connection carries one
 * exchange: the server's accept, the client's request, an answer if that request has one, then the
 * close. GameServerTest wraps this in helpers and repeats its cases with one loop and with three,
 * while the limits, storage and load tests set up servers of their own. The last two tests check
 * configuration and flags without a server.
 */
#include "protocol/PacketAd.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/IdGenerator.h"
#include "test_server_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <random>
#include <set>

namespace {

using testserver::Bytes;
using testserver::RawClient;
using testserver::RunningServer;

// The accept is category 1, command 1. PeekHeader stands first in the condition, so the two
// numbers are compared only after a header was read from the body.
bool IsAccept(const Bytes& body) {
    uint32_t category = 0, command = 0;
    return CPacketBase::PeekHeader(body.data(), body.size(), category, command) && category == 1 &&
           command == 1;
}

// One request: accept, send, then the answer (nothing for requests without one) and the server's close.
std::optional<Bytes> Exchange(int port, const CPacketBase& request, bool* closed = nullptr) {
    RawClient client(port);
    Bytes accept;
    // nullopt stands for a missing accept as well as a missing answer. closed is not written on
    // this path, so callers start it at false and can tell the two apart.
    if (!client.connected() || !client.ReadBody(accept) || !IsAccept(accept)) return std::nullopt;
    client.SendBody(request.GetData(), request.GetDataSize());
    Bytes answer;
    const bool got = client.ReadBody(answer);
    // The close is waited for before looking at got, so that closed is also set for requests that
    // have no answer.
    const bool closedAfter = client.WaitClosed();
    if (closed) *closed = closedAfter;
    if (!got) return std::nullopt;
    return answer;
}

// Each case runs on one game loop and on several, whose connections and database workers are apart:
// a write through one loop must show in a ranking read through any other.
class GameServerTest : public ::testing::TestWithParam<int> {
protected:
    // server_ is a member and so already constructed, with Config(), by the time SetUp checks that
    // it started.
    void SetUp() override { ASSERT_TRUE(server_.started()) << server_.error(); }

    struct Account {
        std::string accountID, friendID;
    };
    Account MakeAccount() {
        CPacketSystemReqMakeAccount req;
        req.Create(1);
        auto answer = Exchange(server_.port(), req);
        CPacketSystemResMakeAccount res;
        // EXPECT and not ASSERT, since gtest's ASSERT macros work only in functions that return
        // void. After a failure the caller goes on with whatever res holds.
        EXPECT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
        return {res.GetAccountID(), res.GetFriendID()};
    }
    // The result tells that the server closed without an answer, not that it took the avatar: a
    // refused one looks the same from here. Tests check the effect with a second request, which
    // relies on the write being visible once the connection has closed.
    bool SetAvatar(const Account& a, const std::string& nick, int type) {
        CPacketAvatarSetAvatarInfo req;
        req.Create(a.accountID, nick, type);
        bool closed = false;
        EXPECT_FALSE(Exchange(server_.port(), req, &closed)); // no answer, then the server closes
        EXPECT_TRUE(closed);
        return closed;
    }
    // As with SetAvatar, a refused score cannot be told from an accepted one here; the ranking or
    // the row count shows which it was.
    void SendScore(const Account& a, int score, int first, int coins) {
        CPacketScoreSendScore req;
        req.Create(a.accountID, score, first, coins);
        bool closed = false;
        EXPECT_FALSE(Exchange(server_.port(), req, &closed));
        EXPECT_TRUE(closed);
    }
    CPacketScoreResRanking Ranking() {
        CPacketScoreReqRanking req;
        req.Create("");
        CPacketScoreResRanking res;
        auto answer = Exchange(server_.port(), req);
        EXPECT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
        return res;
    }
    // Reads the server's database file through a connection of its own while the server runs. The
    // table name is pasted into the SQL because a parameter cannot stand for a name. A failed
    // query gives -1, which no count can equal.
    int64_t CountRows(const char* table) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(server_.config().databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }

    static ServerConfig Config() {
        // The two ad switches are set to opposite values, so an answer taken from the wrong one
        // shows. A ranking size of 3 is less than the five players of the ranking test, so the cut
        // shows too.
        ServerConfig config;
        config.enableGameFeat = false;
        config.enableIMobileIconAd = true;
        config.adRefreshTime = 45;
        config.rankingSize = 3;
        // GetParam may be used here because gtest sets the parameter before it constructs the
        // fixture and its members.
        config.gameLoops = GetParam();
        config.databaseWorkers = GetParam();
        return config;
    }
    RunningServer server_{Config()};
};

INSTANTIATE_TEST_SUITE_P(Loops, GameServerTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives the names 1Loops and 3Loops.
                             return std::to_string(info.param) + "Loops";
                         });

TEST_P(GameServerTest, AccountIdsHaveTheirFormatsAndAreUnique) {
    std::set<std::string> accounts, friends;
    for (int i = 0; i < 20; ++i) {
        Account a = MakeAccount();
        EXPECT_TRUE(IsAccountIDFormat(a.accountID)) << a.accountID;
        EXPECT_TRUE(IsFriendIDFormat(a.friendID)) << a.friendID;
        // With no leading zero given out, "0000000000" can serve as an unknown ID in the next
        // test.
        EXPECT_NE(a.friendID[0], '0');
        accounts.insert(a.accountID);
        friends.insert(a.friendID);
    }
    // A set drops duplicates, so a size of 20 after 20 inserts means no ID came twice.
    EXPECT_EQ(accounts.size(), 20u);
    EXPECT_EQ(friends.size(), 20u);
}

TEST_P(GameServerTest, FriendIdCheckAndAvatarInfo) {
    Account a = MakeAccount();
    Account b = MakeAccount();
    // The first three bytes are a single UTF-8 character; the nickname must come back byte for
    // byte.
    SetAvatar(a, "\xE3\x81\x82nick", 12);
    // The score and the first time differ, so that the record's 15000 at the end of the test can
    // come only from the score.
    SendScore(a, 15000, 16000, 3);

    CPacketSystemReqCheckFriendID check;
    check.Create(a.friendID);
    auto answer = Exchange(server_.port(), check);
    CPacketSystemResCheckFriendID res;
    ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
    EXPECT_GT(res.GetResult(), 0);
    EXPECT_EQ(res.GetNickname(), "\xE3\x81\x82nick");

    // An ID nobody has, a malformed one and an empty one get the same normal answer, with result
    // 0. res still holds the nickname from before, so SetPacket must also overwrite it with the
    // empty one.
    for (const char* unknown : {"0000000000", "abc", ""}) {
        check.Create(unknown);
        answer = Exchange(server_.port(), check);
        ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
        EXPECT_EQ(res.GetResult(), 0);
        EXPECT_EQ(res.GetNickname(), "");
    }

    CPacketAvatarReqInfo info;
    // b is asked for before a although a was made first, so the answer shows the order of the
    // request and not that of creation. b has set no avatar and no score, yet is listed with a
    // score of 0.
    info.AddFriendID(b.friendID);
    info.AddFriendID("9999999999");
    info.AddFriendID(a.friendID);
    info.Create();
    answer = Exchange(server_.port(), info);
    CPacketAvatarResInfo records;
    ASSERT_TRUE(answer && records.SetPacket(answer->data(), answer->size()));
    ASSERT_EQ(records.GetAvatarResInfo().size(), 2u); // unknown IDs are left out, order kept
    EXPECT_EQ(records.GetAvatarResInfo()[0].friendID, b.friendID);
    EXPECT_EQ(records.GetAvatarResInfo()[0].score, 0);
    EXPECT_EQ(records.GetAvatarResInfo()[1].friendID, a.friendID);
    EXPECT_EQ(records.GetAvatarResInfo()[1].type, 12);
    EXPECT_EQ(records.GetAvatarResInfo()[1].score, 15000);
}

TEST_P(GameServerTest, NicknameRulesAndUnknownAccount) {
    Account a = MakeAccount();
    SetAvatar(a, "good", 1);
    struct Case {
        std::string nickname;
        int type;
    };
    // In order: 33 bytes, one over the limit; bytes that cannot occur in UTF-8; a three-byte
    // character cut after two; and an avatar type below and one above the range. With a bad type
    // the valid nickname "ok" must be refused too.
    const Case refused[] = {
        {std::string(33, 'x'), 1}, {"\xFF\xFE", 1}, {"\xE3\x81", 1}, {"ok", -1}, {"ok", 1000}};
    for (const Case& c : refused) SetAvatar(a, c.nickname, c.type);
    // An account ID of the right length that no account was given: the request must close like the
    // others.
    SetAvatar(Account{std::string(32, 'f'), ""}, "ghost", 1);

    CPacketSystemReqCheckFriendID check;
    check.Create(a.friendID);
    auto answer = Exchange(server_.port(), check);
    CPacketSystemResCheckFriendID res;
    ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
    // Still the first nickname, so none of the refused requests wrote over it.
    EXPECT_EQ(res.GetNickname(), "good");
    SetAvatar(a, std::string(32, 'y'), 2); // exactly 32 bytes is allowed
    answer = Exchange(server_.port(), check);
    ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
    EXPECT_EQ(res.GetNickname(), std::string(32, 'y'));
}

TEST_P(GameServerTest, ScoreRulesAndRankingOrder) {
    // Five players for three places, so each ranking has to leave two of them out.
    Account a = MakeAccount(), b = MakeAccount(), c = MakeAccount(), d = MakeAccount(), e = MakeAccount();
    SetAvatar(a, "a", 1);
    SetAvatar(b, "b", 2);
    SendScore(a, 20000, 20000, 5);
    SendScore(a, 30000, 1, 2);     // slower time, fewer coins: both bests stay
    SendScore(a, 0, 0, 0);         // no time: kept
    SendScore(a, 500, 0, 99);      // time below the game's range: refused as a whole
    SendScore(b, 18000, 18000, 5); // tie on coins with a, later
    SendScore(c, 18000, 18000, 7); // tie on time with b, later
    SendScore(d, 0, 0, 1);         // coins only
    SendScore(e, 25000, 25000, 0);

    CPacketScoreResRanking r = Ranking();
    const auto& time = r.GetScoreResRankingInfo();
    // Best times are b 18000, c 18000, a 20000 and e 25000, while d has none. The first three are
    // kept, and b precedes c because it reached the time first.
    ASSERT_EQ(time.size(), 3u); // ranking size 3
    EXPECT_EQ(time[0].friendID, b.friendID);
    EXPECT_EQ(time[0].nickname, "b");
    EXPECT_EQ(time[0].avatarType, 2);
    EXPECT_EQ(time[1].friendID, c.friendID);
    EXPECT_EQ(time[2].friendID, a.friendID);
    EXPECT_EQ(time[2].score, 20000);
    // Places are counted from 1 and not shared: b and c have the same time but are first and
    // second.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(time[i].rank, i + 1);

    const auto& coins = r.GetScoreResRankingInfoCoinCount();
    ASSERT_EQ(coins.size(), 3u);
    // c leads with 7 coins. Had the refused score's 99 counted in part, a would be here.
    EXPECT_EQ(coins[0].friendID, c.friendID);
    EXPECT_EQ(coins[0].score, 7);
    EXPECT_EQ(coins[1].friendID, a.friendID); // 5 coins first, before b's 5
    EXPECT_EQ(coins[2].friendID, b.friendID);

    // The time of 0 leaves b's best time alone, and 6 coins beat a's 5. The ranking was read just
    // before, so this also shows that an earlier answer is not given out again after a write.
    SendScore(b, 0, 0, 6); // raising coins later moves b above a
    r = Ranking();
    EXPECT_EQ(r.GetScoreResRankingInfoCoinCount()[1].friendID, b.friendID);
    // Nine scores were sent: four for a, two for b and one each for c, d and e. Less the refused
    // one, that leaves 8.
    EXPECT_EQ(CountRows("score_submissions"), 8); // the refused one is not stored
}

TEST_P(GameServerTest, AppIconClicksAreRecordedAndAdAnswersComeFromConfig) {
    CPacketSystemSendAppIconClick click;
    click.Create(2, 0, 1);
    // A click has no answer, so the row count below is what shows that it was recorded.
    bool closed = false;
    EXPECT_FALSE(Exchange(server_.port(), click, &closed));
    EXPECT_TRUE(closed);
    EXPECT_EQ(CountRows("app_icon_clicks"), 1);

    CPacketAdReqEnableGameFeat gameFeat;
    gameFeat.Create(1, 3);
    auto answer = Exchange(server_.port(), gameFeat);
    CPacketAdResEnableGameFeat gameFeatRes;
    ASSERT_TRUE(answer && gameFeatRes.SetPacket(answer->data(), answer->size()));
    // False here and true for the icon ad below, as Config() sets them, so neither answer can come
    // from the other's switch.
    EXPECT_FALSE(gameFeatRes.isEnableGameFeat());

    CPacketAdReqEnableIMobileIconAd icon;
    icon.Create(1, 3);
    answer = Exchange(server_.port(), icon);
    CPacketAdResEnableIMobileIconAd iconRes;
    ASSERT_TRUE(answer && iconRes.SetPacket(answer->data(), answer->size()));
    EXPECT_TRUE(iconRes.isEnable());

    CPacketAdReqRefreshTime refresh;
    refresh.Create();
    answer = Exchange(server_.port(), refresh);
    CPacketAdResRefreshTime refreshRes;
    ASSERT_TRUE(answer && refreshRes.SetPacket(answer->data(), answer->size()));
    EXPECT_EQ(refreshRes.GetRefreshTime(), 45);
}

TEST_P(GameServerTest, UnknownOrShortRequestClosesWithoutAnswer) {
    // A body begins with the category and the command, four bytes each with the highest byte
    // first. SendBody puts a valid frame around it, so it is the request that is refused and not
    // the frame.
    const Bytes bodies[] = {{0, 0, 0, 4, 0, 0, 0, 1},            // no category 4
                            {0, 0, 0, 1, 0, 0, 0, 5, 'x', 0, 0}, // a server packet
                            {0, 0, 0, 3, 0, 0, 0, 1, 'a', 'b'}}; // score without its fields
    for (const Bytes& body : bodies) {
        RawClient client(server_.port());
        Bytes accept;
        ASSERT_TRUE(client.ReadBody(accept));
        client.SendBody(body.data(), body.size());
        EXPECT_TRUE(client.WaitClosed());
    }
}

TEST_P(GameServerTest, BadFrameHeaderClosesAndServerKeepsServing) {
    // 0 and 7 are too short for the eight bytes of category and command, 65537 is one more than
    // 65536, and 0x7FFFFFFF is the largest signed 32-bit value.
    for (uint32_t length : {0u, 7u, 65537u, 0x7FFFFFFFu}) {
        RawClient client(server_.port());
        Bytes accept;
        ASSERT_TRUE(client.ReadBody(accept));
        Bytes header(16, 0);
        // The length stands in header bytes 4 to 7, lowest byte first, unlike the numbers in the
        // body: 65537 becomes 01 00 01 00.
        for (int i = 0; i < 4; ++i) header[4 + i] = uint8_t(length >> (8 * i));
        // No body follows, so the server has to refuse on the header alone; if it waited for the
        // announced bytes, the close would not come in time.
        client.WriteRaw(header);
        EXPECT_TRUE(client.WaitClosed()) << length;
    }
    EXPECT_EQ(MakeAccount().friendID.size(), 10u);
}

// Random bytes and mutated valid frames: none may crash or wedge the server, and it serves afterwards.
TEST_P(GameServerTest, SurvivesRandomAndMutatedInput) {
    // A fixed seed gives the same sequence of random numbers in each run, which helps to repeat a
    // failure.
    std::mt19937 rng(20261223);
    Account a = MakeAccount();
    std::vector<Bytes> seeds;
    {
        CPacketScoreSendScore s;
        s.Create(a.accountID, 13000, 13000, 1);
        seeds.emplace_back(s.GetData(), s.GetData() + s.GetDataSize());
        CPacketAvatarReqInfo r;
        r.AddFriendID(a.friendID);
        r.Create();
        seeds.emplace_back(r.GetData(), r.GetData() + r.GetDataSize());
        // A packet that normally goes from the server to a client, so that the mutations also
        // start from something no client should send.
        CPacketScoreResRanking big;
        big.AddInfo("1", "n", 1, 2, 3);
        big.Create();
        seeds.emplace_back(big.GetData(), big.GetData() + big.GetDataSize());
    }
    for (int round = 0; round < 150; ++round) {
        RawClient client(server_.port(), 2000);
        Bytes accept;
        ASSERT_TRUE(client.ReadBody(accept));
        Bytes stream;
        // One round in three sends 1 to 200 purely random bytes; the others damage a valid body,
        // and every third one also changes its length.
        if (round % 3 == 0) {
            stream.resize(1 + rng() % 200);
            for (auto& b : stream) b = uint8_t(rng());
        } else {
            Bytes body = seeds[rng() % seeds.size()];
            const int flips = 1 + rng() % 4;
            // The XOR value is 1 to 255 and never 0, so each flip does change its byte.
            for (int f = 0; f < flips; ++f) body[rng() % body.size()] ^= uint8_t(1 + rng() % 255);
            // The new size is 8 to 7 more than the old one: the category and command stay whole,
            // while the rest may be cut short or padded with zeros.
            if (round % 3 == 2) body.resize(8 + rng() % body.size());
            // The frame is made after the damage, so its CRC matches the damaged body. Otherwise
            // the CRC check would stop these bodies before the packet code saw them.
            CFrameWriter().Append(body.data(), body.size(), stream);
            if (rng() % 4 == 0) stream[rng() % 16] ^= uint8_t(rng()); // header damage too
        }
        client.WriteRaw(stream);
        // Ends the input, so that a frame left incomplete does not keep the server waiting for the
        // rest until a timeout.
        client.ShutdownWrite();
        EXPECT_TRUE(client.WaitClosed()); // whatever it made of the bytes, the server lets go
    }
    Account b = MakeAccount();
    EXPECT_TRUE(IsAccountIDFormat(b.accountID));
}

TEST(GameServerLimitsTest, IdleConnectionIsClosedAndAFullTableMakesRoom) {
    ServerConfig config;
    config.idleTimeoutSeconds = 1;
    // first and second take both places, so third can get in only if one of them is dropped.
    config.maxConnections = 2;
    RunningServer server(config);
    ASSERT_TRUE(server.started()) << server.error();
    RawClient first(server.port(), 4000), second(server.port(), 4000);
    Bytes accept;
    ASSERT_TRUE(first.ReadBody(accept));
    ASSERT_TRUE(second.ReadBody(accept));
    RawClient third(server.port(), 4000);
    EXPECT_TRUE(third.ReadBody(accept)) << "a newcomer is let in";
    EXPECT_TRUE(first.WaitClosed()) << "the oldest waiting connection made room";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.WaitClosed()); // silent: closed after the idle time
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bound is half the idle time of one second because second had already been silent for a
    // while when the clock was started.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
}

// 200 connections that send a byte and stall, from one address or spread over ten, cannot keep a
// valid request from another address waiting: it is answered within a second.
TEST(GameServerLimitsTest, SlowConnectionsDoNotStarveANewcomer) {
    struct Case {
        int addresses;
        int maxConnections;
    };
    // First 200 connections from one address against 128 slots, then 20 from each of ten addresses
    // against 64. Both send more connections than there are slots, so the server has to drop some
    // to let the later ones in.
    for (const Case c : {Case{1, 128}, Case{10, 64}}) {
        SCOPED_TRACE(testing::Message() << c.addresses << " addresses, " << c.maxConnections << " slots");
        ServerConfig config;
        config.maxConnections = c.maxConnections;
        RunningServer server(config);
        ASSERT_TRUE(server.started()) << server.error();
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 200; ++i) {
            const std::string source = "127.0.0." + std::to_string(2 + i % c.addresses);
            slow.push_back(std::make_unique<RawClient>(server.port(), 3000, source.c_str()));
            Bytes accept;
            ASSERT_TRUE(slow.back()->ReadBody(accept)) << i; // accepted (perhaps dropped later)
            // A single byte starts a frame that never gets finished, so each of these connections
            // holds its place without a request to answer.
            ASSERT_TRUE(slow.back()->WriteRaw(Bytes{0x42}));
        }
        EXPECT_LE(server.server().ConnectionCount(), size_t(c.maxConnections));
        // This address is used by none of the slow connections. The 1000 ms given to the client is
        // what enforces the limit: a later answer makes ReadBody fail.
        RawClient valid(server.port(), 1000, "127.0.0.200");
        Bytes accept, reply;
        ASSERT_TRUE(valid.ReadBody(accept));
        CPacketSystemReqMakeAccount req;
        req.Create(1);
        ASSERT_TRUE(valid.SendBody(req.GetData(), req.GetDataSize()));
        ASSERT_TRUE(valid.ReadBody(reply)) << "not answered within a second";
        CPacketSystemResMakeAccount res;
        EXPECT_TRUE(res.SetPacket(reply.data(), reply.size()));
    }
}

// A frame dribbled a byte at a time keeps the idle timer alive but not past the request deadline.
TEST(GameServerLimitsTest, FrameMustBeWholeWithinItsDeadline) {
    ServerConfig config;
    config.requestDeadlineSeconds = 1;
    // Far longer than the test runs, so a close can come only from the request deadline of one
    // second.
    config.idleTimeoutSeconds = 60;
    RunningServer server(config);
    ASSERT_TRUE(server.started()) << server.error();
    RawClient client(server.port());
    Bytes accept;
    ASSERT_TRUE(client.ReadBody(accept));
    CPacketSystemReqMakeAccount req;
    req.Create(1);
    Bytes frame;
    CFrameWriter().Append(req.GetData(), req.GetDataSize(), frame);
    // Spreads the frame over about 8 seconds whatever its size, far past the deadline; a frame of
    // 40 bytes would go at one per 200 ms.
    const auto perByte = std::chrono::milliseconds(8000 / frame.size());
    size_t sent = 0;
    // Stops as soon as the server has closed, so sent stays below the frame's size if the deadline
    // worked.
    for (; sent < frame.size() && !client.ClosedNow(); ++sent) {
        client.WriteRaw(Bytes{frame[sent]});
        std::this_thread::sleep_for(perByte);
    }
    EXPECT_LT(sent, frame.size()) << "the whole frame got through at a byte per " << perByte.count() << " ms";
    EXPECT_TRUE(client.WaitClosed());
}

TEST(GameServerLimitsTest, AFewBadFramesAreForgivenMoreCloseTheConnection) {
    RunningServer server;
    ASSERT_TRUE(server.started()) << server.error();
    CPacketSystemReqMakeAccount req;
    req.Create(1);
    Bytes good, bad;
    CFrameWriter().Append(req.GetData(), req.GetDataSize(), good);
    bad = good;
    // The rest of the header stays intact, its length included, so the server can step over the
    // bad frame and find the next one.
    bad[8] ^= 1; // the body CRC
    // With exactly the allowed number of bad frames the good one behind them is still answered;
    // with one more the connection closes before reaching it.
    for (const size_t badFrames : {ServerConfig::kMaxBadFrames, ServerConfig::kMaxBadFrames + 1}) {
        RawClient client(server.port());
        Bytes accept, reply;
        ASSERT_TRUE(client.ReadBody(accept));
        Bytes stream;
        for (size_t i = 0; i < badFrames; ++i) stream.insert(stream.end(), bad.begin(), bad.end());
        stream.insert(stream.end(), good.begin(), good.end());
        ASSERT_TRUE(client.WriteRaw(stream));
        EXPECT_EQ(client.ReadBody(reply), badFrames <= ServerConfig::kMaxBadFrames)
            << badFrames << " bad frames";
        EXPECT_TRUE(client.WaitClosed());
    }
}

// A valid request and a bad frame header in one packet: the request's answer still arrives.
TEST(GameServerLimitsTest, AnswerGoesOutBeforeABadHeaderCloses) {
    RunningServer server;
    ASSERT_TRUE(server.started()) << server.error();
    RawClient client(server.port());
    Bytes accept, reply;
    ASSERT_TRUE(client.ReadBody(accept));
    CPacketSystemReqMakeAccount req;
    req.Create(1);
    Bytes stream;
    CFrameWriter().Append(req.GetData(), req.GetDataSize(), stream);
    const uint8_t badHeader[16] = {0, 0, 0, 0, 3, 0, 0, 0}; // a body of 3 bytes: impossible
    // The account request needs the store, so its answer may still be on the way when the server
    // meets the bad header. Closing at once would lose it.
    stream.insert(stream.end(), badHeader, badHeader + 16);
    ASSERT_TRUE(client.WriteRaw(stream));
    ASSERT_TRUE(client.ReadBody(reply));
    CPacketSystemResMakeAccount res;
    EXPECT_TRUE(res.SetPacket(reply.data(), reply.size()));
    EXPECT_TRUE(client.WaitClosed());
}

// After its answer the connection ends in order (a FIN, never a reset that could take the answer with
// it), whether the client sent its request alone or more behind it than one read takes.
TEST(GameServerLimitsTest, AnswerEndsInOrderWhateverFollowsTheRequest) {
    RunningServer server;
    ASSERT_TRUE(server.started()) << server.error();
    CPacketAdReqRefreshTime req; // answered at once, without the store
    req.Create();
    Bytes request;
    CFrameWriter().Append(req.GetData(), req.GetDataSize(), request);
    for (const size_t behind : {size_t(0), size_t(40000)}) {
        RawClient client(server.port());
        Bytes accept, reply;
        ASSERT_TRUE(client.ReadBody(accept));
        Bytes stream = request;
        // Appends the given number of filler bytes behind the request; with 0 the stream is the
        // request alone.
        stream.resize(request.size() + behind, 0xEE);
        ASSERT_TRUE(client.WriteRaw(stream));
        ASSERT_TRUE(client.ReadBody(reply)) << behind << " bytes behind";
        CPacketAdResRefreshTime res;
        EXPECT_TRUE(res.SetPacket(reply.data(), reply.size()));
        EXPECT_TRUE(client.WaitClosed()) << behind << " bytes behind";
        // TCP sends a reset when a socket is closed with input still unread, and a reset can
        // discard an answer the client has not read yet. So the server has to deal with the bytes
        // behind the request before it closes.
        EXPECT_FALSE(client.reset()) << behind << " bytes behind";
    }
}

TEST(GameServerStorageTest, CommittedWritesSurviveARestartAndSchemaIsVersioned) {
    const std::string dir = testserver::MakeTempDir();
    std::string friendID;
    {
        RunningServer server(ServerConfig{}, dir);
        ASSERT_TRUE(server.started()) << server.error();
        CPacketSystemReqMakeAccount req;
        req.Create(1);
        auto answer = Exchange(server.port(), req);
        CPacketSystemResMakeAccount res;
        ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
        friendID = res.GetFriendID();
        CPacketScoreSendScore score;
        score.Create(res.GetAccountID(), 14000, 14000, 2);
        // The result is ignored because a score has no answer, but Exchange returns only after
        // waiting for the close, so the server has had the score before it is stopped.
        Exchange(server.port(), score);
    } // stopped as a signal stops it
    {
        // The same directory, so this server opens the first one's game.db. The first was
        // destroyed at the end of its block and no longer uses the file.
        RunningServer server(ServerConfig{}, dir);
        ASSERT_TRUE(server.started()) << server.error();
        CPacketScoreReqRanking req;
        req.Create("");
        auto answer = Exchange(server.port(), req);
        CPacketScoreResRanking res;
        ASSERT_TRUE(answer && res.SetPacket(answer->data(), answer->size()));
        ASSERT_EQ(res.GetScoreResRankingInfo().size(), 1u);
        EXPECT_EQ(res.GetScoreResRankingInfo()[0].friendID, friendID);
        EXPECT_EQ(res.GetScoreResRankingInfo()[0].score, 14000);
    }
    // Both servers are stopped by now, so the file can be read and changed directly.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/game.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), GameStore::kSchemaVersion);
    sqlite3_finalize(s);
    // Marks the file as written by a later schema; any number above kSchemaVersion would do.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        RunningServer server(ServerConfig{}, dir);
        EXPECT_FALSE(server.started()); // a newer schema is not touched
    }
    std::filesystem::remove_all(dir);
}

// 1,000 requests from 50 concurrent clients, on one loop and on several; every one answered.
TEST(GameServerLoadTest, ThousandRequestsFromFiftyClients) {
    for (const int loops : {1, 4}) {
        SCOPED_TRACE(std::to_string(loops) + " loops");
        ServerConfig config;
        config.gameLoops = loops;
        RunningServer server(config);
        ASSERT_TRUE(server.started()) << server.error();
        // Atomic because the 50 client threads all count into it.
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 50; ++c) {
            // c is copied since the loop goes on changing it while the thread runs. The rest is
            // taken by reference, which is sound because the threads are joined before any of it
            // goes out of scope.
            clients.emplace_back([&, c] {
                for (int i = 0; i < 20; ++i) {
                    // Each client alternates between a ranking and a new account, and odd clients
                    // start with the other kind. That makes 500 of each, with reads and writes
                    // mixed throughout.
                    if ((c + i) % 2 == 0) {
                        CPacketScoreReqRanking req;
                        req.Create("");
                        auto answer = Exchange(server.port(), req);
                        CPacketScoreResRanking res;
                        if (answer && res.SetPacket(answer->data(), answer->size())) ++answered;
                    } else {
                        CPacketSystemReqMakeAccount req;
                        req.Create(1);
                        auto answer = Exchange(server.port(), req);
                        CPacketSystemResMakeAccount res;
                        if (answer && res.SetPacket(answer->data(), answer->size())) ++answered;
                    }
                }
            });
        }
        for (auto& t : clients) t.join();
        EXPECT_EQ(answered.load(), 1000);
        // 50 clients x 20 requests = 1000. The total must cover the requests of all loops, with
        // none counted twice.
        EXPECT_EQ(server.server().ServedCount(), 1000u);
    }
}

// Each loop's share of the database connections, rounded up so that none gets nothing; the connection
// limits in each loop; every loop after the first on the first one's port, shared.
TEST(ServerConfigTest, LoopsShareTheLimitsAndThePort) {
    struct Case {
        const char* db;
        int loops, workers, maxConnections, perAddress;
        int wantWorkers, wantMax, wantPerAddress;
    };
    // In the third case 5 workers over 3 loops round up to 2 each, six in total. In the fourth, 1
    // worker over 4 loops still gives each loop 1. The connection limits are not divided.
    const Case cases[] = {
        {"game.db", 1, 0, 128, 64, 0, 128, 64},            // one loop: the settings as given
        {"host=/tmp dbname=x", 0, 0, 128, 64, 2, 128, 64}, // PostgreSQL's defaults: 4 workers, 2 loops
        {"game.db", 3, 5, 10, 7, 2, 10, 7},                // workers rounded up; limits in each loop
        {"game.db", 4, 1, 2, 1, 1, 2, 1},                  // never none
    };
    for (const Case& c : cases) {
        ServerConfig config;
        config.databasePath = c.db;
        config.gameLoops = c.loops;
        config.databaseWorkers = c.workers;
        config.maxConnections = c.maxConnections;
        config.maxConnectionsPerAddress = c.perAddress;
        config.listenPort = 0;
        // Turns a setting of 0 loops into the actual number, which is 2 for the PostgreSQL case.
        const int n = EffectiveGameLoops(config);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(std::string(c.db) + " loop " + std::to_string(i) + " of " + std::to_string(n));
            // 4321 stands for the port the first loop got from the system.
            const ServerConfig loop = GameServer::LoopConfig(config, i, n, 4321);
            EXPECT_EQ(loop.databaseWorkers, c.wantWorkers);
            EXPECT_EQ(loop.maxConnections, c.wantMax);
            EXPECT_EQ(loop.maxConnectionsPerAddress, c.wantPerAddress);
            // Loop 0 keeps the configured port 0 and lets the system choose; the later loops must
            // be given the chosen port, or each would end up on one of its own.
            EXPECT_EQ(loop.listenPort, i == 0 ? 0 : 4321);
            // True for the first loop as well: a port can be shared only if each socket on it, the
            // first included, asked for that before binding.
            EXPECT_EQ(loop.reusePort, n > 1);
        }
    }
}

TEST(ServerConfigTest, FlagsParseAndBadValuesAreRefused) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // The refused cases include a host name in place of an address, a missing port, a port above
    // 65535, ranking sizes just outside 1 to 500, a switch that is neither 0 nor 1, a flag without
    // its value and an unknown flag.
    const Case cases[] = {
        {{"--listen", "0.0.0.0:9000", "--db", "/tmp/x.db", "--ranking-size", "50"}, true},
        {{"--ad-game-feat", "0", "--ad-imobile-icon", "1", "--ad-refresh-time", "60"}, true},
        {{"--max-connections", "10", "--idle-timeout", "3", "--quiet", "--full-sync"}, true},
        {{"--max-connections-per-address", "4", "--request-deadline", "2"}, true},
        {{"--game-loops", "3", "--db-workers", "5"}, true},
        {{"--game-loops", "0"}, false},
        {{"--game-loops", "x"}, false},
        {{"--max-connections-per-address", "0"}, false},
        {{"--request-deadline", "0"}, false},
        {{"--listen", "localhost:9000"}, false},
        {{"--listen", "127.0.0.1"}, false},
        {{"--listen", "127.0.0.1:70000"}, false},
        {{"--ranking-size", "0"}, false},
        {{"--ranking-size", "501"}, false},
        {{"--ad-game-feat", "2"}, false},
        {{"--db"}, false},
        {{"--what"}, false},
    };
    for (const Case& c : cases) {
        // The first entry is the program's name, as in main, and is not parsed as a flag.
        std::vector<const char*> argv = {"marrowgate-server"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // A new config for each case, so that nothing set by one can affect the next.
        ServerConfig config;
        std::string error;
        bool help = false;
        EXPECT_EQ(ParseServerArgs(int(argv.size()), argv.data(), config, error, help), c.ok) << c.args[0];
    }
    const char* argv[] = {"s", "--listen", "0.0.0.0:9000", "--ad-game-feat", "0", "--ranking-size", "7"};
    ServerConfig config;
    std::string error;
    bool help = false;
    // 7 is the number of entries in argv. No null pointer follows them, so the parser has to go by
    // the count.
    ASSERT_TRUE(ParseServerArgs(7, argv, config, error, help));
    EXPECT_EQ(config.listenHost, "0.0.0.0");
    EXPECT_EQ(config.listenPort, 9000);
    EXPECT_FALSE(config.enableGameFeat);
    EXPECT_EQ(config.rankingSize, 7);
}

} // namespace
