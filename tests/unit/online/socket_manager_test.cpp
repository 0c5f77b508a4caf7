/*
 * Runs SocketManager over real loopback connections, against a running test server and, for closes
 * that server would not produce on demand, against small peers on a thread. Each request opens a
 * connection, waits for the accept packet, sends, and ends in the idle state. Results arrive
 * through the main thread's task queue, so a test has to pump that queue before it looks at the
 * delegate or the settings. The fixture's CSettings is the shared state: it supplies the account
 * and receives IDs, rankings and ad values. Most requests need an account first, which is why many
 * tests begin by making one.
 */
#include "online/ServerAddress.h"
#include "online/SocketManager.h"

#include "engine/core/Log.h"
#include "engine/core/TaskQueue.h"
#include "protocol/PacketAd.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "save/CSettings.h"
#include "server/IdGenerator.h"
#include "server/test_server_harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testserver::RunningServer;

// Counts the callbacks and keeps the last values. The result starts at -99, so a callback that
// never came cannot be taken for one of the real results -1, 0 and 1.
struct RecordingDelegate : SocketManagerDelegate {
    int checkCalls = 0, checkResult = -99, avatarCalls = 0, rankingCalls = 0;
    std::string checkNickname;
    std::vector<AvatarResInfo> avatars;
    void OnRecvSystemResCheckFriendID(int result, const char* nickname) override {
        ++checkCalls;
        checkResult = result;
        checkNickname = nickname;
    }
    void OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& list) override {
        ++avatarCalls;
        avatars = list;
    }
    void OnRecvScoreResRanking() override { ++rankingCalls; }
    int Calls() const { return checkCalls + avatarCalls + rankingCalls; }
};

// What a fake server sends first, as the game server does.
void SendAcceptPacket(int fd) {
    // The client holds its request back until this packet arrives, so a peer that skipped it would
    // wait in vain for something to read.
    CPacketSystemAcceptConnect hello;
    hello.Create();
    std::vector<uint8_t> frame;
    CFrameWriter().Append(hello.GetData(), hello.GetDataSize(), frame);
    [[maybe_unused]] const ssize_t n = write(fd, frame.data(), frame.size());
}

ServerConfig TestServerConfig() {
    ServerConfig config;
    config.idleTimeoutSeconds = 1; // the requests that wait for the server's close finish quickly
    // AdAnswersAndAppIconClicks expects these two switches and the 42 back in the settings.
    config.enableGameFeat = false;
    config.enableIMobileIconAd = false;
    config.adRefreshTime = 42;
    return config;
}

// Each test gets its own server, settings directory and manager. The manager uses the settings
// through a plain pointer, so the settings must outlive it.
class SocketManagerTest : public ::testing::Test {
protected:
    SocketManagerTest() : settingsDir_(testserver::MakeTempDir()) {}
    ~SocketManagerTest() override {
        // Released first, while settings and server still exist, so that tasks it has already
        // posted run against live objects. The directory goes last.
        manager_ = nullptr;
        Pump([] { return false; }, 20ms); // let posted tasks of the released manager run
        std::filesystem::remove_all(settingsDir_);
    }
    void SetUp() override {
        eng::SetLogQuiet(true);
        // A fatal failure in SetUp skips the test body, so no test runs without its server.
        ASSERT_TRUE(server_.started()) << server_.error();
        settings_ = std::make_unique<CSettings>(settingsDir_);
        settings_->Load();
        manager_ = MakeManager(server_.port());
    }

    // The port is a parameter so that a test can point a manager at a peer of its own while
    // keeping the fixture's settings and account.
    eng::RefPtr<SocketManager> MakeManager(int port) {
        SocketManagerContext context;
        context.settings = settings_.get();
        context.appNo = 3;
        // Asks the fixture at each call, so a test can go offline by changing online_ under an
        // existing manager.
        context.isInternetConnection = [this] { return online_; };
        context.host = "127.0.0.1";
        context.port = port;
        eng::RefPtr<SocketManager> manager = SocketManager::createWithContext(context);
        // The RefPtr already holds the manager when the pool is drained. After that no pool
        // reference keeps it alive, and clearing the RefPtr really releases it.
        eng::AutoreleasePool::drain();
        return manager;
    }

    // Runs the main thread's queue until done() or the time is up.
    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 4000ms) {
        // The queue is drained and done() asked at least once, even with no time left. With a
        // condition that is never true this is a timed wait that keeps running tasks.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            eng::DrainMainThreadTasks();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool PumpIdle(std::chrono::milliseconds limit = 4000ms) {
        return Pump([&] { return manager_->IsStateIdle(); }, limit);
    }
    // A failed assertion in here leaves this helper only; the calling test goes on.
    void MakeAccount() {
        manager_->MakeNewAccount();
        // The state changes inside the call itself, before any task has run.
        ASSERT_EQ(manager_->GetState(), SocketManager::StateWaitMakeAccount);
        ASSERT_TRUE(PumpIdle());
        ASSERT_TRUE(IsAccountIDFormat(settings_->avatarInfo.accountID));
    }
    // Another player, made straight on the server.
    std::string OtherPlayer(const std::string& nickname, int score, int coins) {
        // A subdirectory of its own keeps the second account from overwriting the fixture's save,
        // and is removed along with it.
        CSettings other(settingsDir_ + "/other");
        other.Load();
        SocketManagerContext context;
        context.settings = &other;
        context.host = "127.0.0.1";
        context.port = server_.port();
        eng::RefPtr<SocketManager> manager = SocketManager::createWithContext(context);
        eng::AutoreleasePool::drain();
        other.avatarInfo.nickName = nickname;
        // The account has to exist before avatar and score are sent, since the server ties both to
        // it.
        manager->MakeNewAccount();
        Pump([&] { return manager->IsStateIdle(); });
        manager->SendAvatarInfo();
        Pump([&] { return manager->IsStateIdle(); });
        // Sending the avatar goes idle once the data is out, not once it is stored. The pause
        // gives the server time to store the nickname before the score follows.
        std::this_thread::sleep_for(20ms);
        manager->SendScore(score, score, coins);
        Pump([&] { return manager->IsStateIdle(); });
        return other.avatarInfo.friendID;
    }
    int64_t CountRows(const char* table) {
        sqlite3* db = nullptr;
        // A second, read-only connection to the server's database, so counting cannot change what
        // is counted.
        sqlite3_open_v2(server_.config().databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &s, nullptr);
        // -1 for a query that gives no row, so a failed query is not mistaken for an empty table.
        const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }

    // Declared first and so destroyed last: the server outlives the settings and the manager that
    // talk to it.
    RunningServer server_{TestServerConfig()};
    std::string settingsDir_;
    std::unique_ptr<CSettings> settings_;
    eng::RefPtr<SocketManager> manager_;
    bool online_ = true;
};

TEST_F(SocketManagerTest, MakeNewAccountStoresAndSavesTheIds) {
    MakeAccount();
    EXPECT_TRUE(IsFriendIDFormat(settings_->avatarInfo.friendID));
    // A fresh object reads the file, which shows that the IDs were saved and not only set in
    // memory.
    CSettings reloaded(settingsDir_);
    reloaded.Load();
    EXPECT_EQ(reloaded.avatarInfo.accountID, settings_->avatarInfo.accountID);
    EXPECT_EQ(reloaded.avatarInfo.friendID, settings_->avatarInfo.friendID);
}

TEST_F(SocketManagerTest, GatedRequestsNeedIdleOnlineAndAConsistentAccount) {
    // Offline, the request must be turned away before it changes the state.
    online_ = false;
    manager_->MakeNewAccount();
    EXPECT_TRUE(manager_->IsStateIdle());
    online_ = true;

    // One ID without the other counts as inconsistent, and no connection may be opened for it.
    settings_->avatarInfo.accountID = std::string(32, 'a'); // an account without its friend ID
    EXPECT_FALSE(manager_->IsEnableConnect());
    manager_->MakeNewAccount();
    EXPECT_TRUE(manager_->IsStateIdle());

    // With both set, the connection opens, nothing is asked and the server's close ends it.
    settings_->avatarInfo.friendID = "1234567890";
    manager_->MakeNewAccount();
    EXPECT_EQ(manager_->GetState(), SocketManager::StateWaitMakeAccount);
    // 200 ms is well inside the server's idle timeout of 1 s, so the manager must still be waiting
    // here.
    std::this_thread::sleep_for(200ms);
    eng::DrainMainThreadTasks();
    EXPECT_EQ(manager_->GetState(), SocketManager::StateWaitMakeAccount);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(settings_->avatarInfo.accountID, std::string(32, 'a'));

    // Not idle: a gated request does nothing and never calls back.
    RecordingDelegate delegate;
    // The score keeps the manager busy until the server closes, so the friend check after it is
    // dropped: the state stays StateSendScore and the delegate hears nothing.
    manager_->SendScore(0, 0, 1);
    manager_->ReqCheckFriendID("1234567890", &delegate);
    EXPECT_EQ(manager_->GetState(), SocketManager::StateSendScore);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(delegate.Calls(), 0);
}

TEST_F(SocketManagerTest, AvatarInfoBeforeAccountIsSentOnceTheAccountArrives) {
    settings_->avatarInfo.nickName = "Mika";
    settings_->avatarInfo.type = 7;
    manager_->SendAvatarInfo();
    // The pending flag is set only once the connection has got far enough to find no account, so
    // it has to be waited for.
    ASSERT_TRUE(Pump([&] { return settings_->avatarInfoPending; }));
    EXPECT_EQ(manager_->GetState(), SocketManager::StateSendAvatarInfo);
    ASSERT_TRUE(PumpIdle()); // the server closes the silent connection
    MakeAccount();
    // The arrival of the account clears the flag and starts the postponed send by itself.
    EXPECT_FALSE(settings_->avatarInfoPending);
    // The chained SendAvatarInfo goes idle as soon as it has sent.
    ASSERT_TRUE(PumpIdle());
    std::this_thread::sleep_for(50ms);

    RecordingDelegate delegate;
    // The condition also does the asking: whenever the manager is idle and the name is not yet
    // "Mika", it sends another check. One check could reach the server before the avatar is
    // stored.
    ASSERT_TRUE(Pump([&] {
        if (manager_->IsStateIdle()) {
            if (delegate.checkNickname == "Mika") return true;
            manager_->ReqCheckFriendID(settings_->avatarInfo.friendID.c_str(), &delegate);
        }
        return false;
    }));
    EXPECT_GT(delegate.checkResult, 0);
}

TEST_F(SocketManagerTest, FriendIdCheckAndAvatarRecords) {
    const std::string other = OtherPlayer("Rin", 15000, 4);
    MakeAccount();
    RecordingDelegate delegate;
    manager_->ReqCheckFriendID(other.c_str(), &delegate);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(delegate.checkCalls, 1);
    EXPECT_EQ(delegate.checkResult, 1);
    EXPECT_EQ(delegate.checkNickname, "Rin");

    // An unknown friend ID is still answered, with result 0, so the caller can tell it from a lost
    // connection.
    manager_->ReqCheckFriendID("5555555555", &delegate);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(delegate.checkCalls, 2);
    EXPECT_EQ(delegate.checkResult, 0);

    // Two IDs are asked for and only one exists; the unknown one is left out of the list instead
    // of coming back as an empty record.
    manager_->AvatarReqInfo({other, "1111111111"}, &delegate);
    ASSERT_TRUE(PumpIdle());
    ASSERT_EQ(delegate.avatarCalls, 1);
    ASSERT_EQ(delegate.avatars.size(), 1u);
    EXPECT_EQ(delegate.avatars[0].nickname, "Rin");
    EXPECT_EQ(delegate.avatars[0].score, 15000);
}

TEST_F(SocketManagerTest, RankingsAreStoredWithTheOwnNicknameRule) {
    const std::string other = OtherPlayer("Rin", 15000, 4);
    settings_->avatarInfo.nickName = "OnServer";
    MakeAccount();
    manager_->SendAvatarInfo();
    ASSERT_TRUE(PumpIdle());
    std::this_thread::sleep_for(20ms);
    // The ranking shows the first value, 13000, as the score and the last, 9, as the coin count.
    manager_->SendScore(13000, 14000, 9);
    EXPECT_EQ(manager_->GetState(), SocketManager::StateSendScore);
    ASSERT_TRUE(PumpIdle());                  // the server closes after storing; no callback
    settings_->avatarInfo.nickName = "Local"; // renamed here, not yet on the server

    RecordingDelegate delegate;
    manager_->ReqRanking(&delegate);
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(delegate.rankingCalls, 1);
    ASSERT_EQ(settings_->scoreRankingInfo.size(), 2u);
    // The lower score ranks first: 13000 stands before Rin's 15000. The coin ranking goes the
    // other way, 9 before 4.
    EXPECT_EQ(settings_->scoreRankingInfo[0].friendID, settings_->avatarInfo.friendID);
    // The server still knows this player as "OnServer"; the own row takes the name from the local
    // settings, other rows keep the server's.
    EXPECT_EQ(settings_->scoreRankingInfo[0].nickName, "Local");
    EXPECT_EQ(settings_->scoreRankingInfo[0].score, 13000);
    EXPECT_EQ(settings_->scoreRankingInfo[0].rank, 1);
    EXPECT_EQ(settings_->scoreRankingInfo[1].friendID, other);
    EXPECT_EQ(settings_->scoreRankingInfo[1].nickName, "Rin");
    ASSERT_EQ(settings_->coinCountRankingInfo.size(), 2u);
    EXPECT_EQ(settings_->coinCountRankingInfo[0].score, 9);

    CSettings reloaded(settingsDir_);
    reloaded.Load();
    // The rankings must also be on disk, so that they are there after a restart.
    EXPECT_EQ(reloaded.scoreRankingInfo, settings_->scoreRankingInfo);
}

TEST_F(SocketManagerTest, AdAnswersAndAppIconClicks) {
    MakeAccount();
    manager_->ReqEnableGameFeat();
    ASSERT_TRUE(PumpIdle());
    EXPECT_FALSE(settings_->enableGameFeat);
    manager_->ReqEnableIMobileIconAd();
    ASSERT_TRUE(PumpIdle());
    EXPECT_FALSE(settings_->enableIMobileIconAd);
    manager_->ReqRefreshTime();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(settings_->timeAdRefreshTime, 42);

    manager_->SendAppIconClick(1, 5);
    EXPECT_EQ(manager_->GetState(), SocketManager::StateSendAppIconClick);
    ASSERT_TRUE(PumpIdle()); // idle as soon as it is sent
    // Idle says only that the click was sent, so the row is polled for until the server has
    // written it.
    ASSERT_TRUE(Pump([&] { return CountRows("app_icon_clicks") == 1; }));
}

TEST_F(SocketManagerTest, RequestsWithoutAccountAreDroppedAtAccept) {
    RecordingDelegate delegate;
    // A planted row shows whether the list was touched: an answer, even an empty one, would
    // replace it.
    settings_->scoreRankingInfo.push_back(ScoreRankingInfo{1, 2, 3, "x", "y"});
    manager_->ReqRanking(&delegate);
    ASSERT_TRUE(PumpIdle());
    std::this_thread::sleep_for(50ms);
    eng::DrainMainThreadTasks();
    EXPECT_EQ(delegate.Calls(), 0);
    EXPECT_EQ(settings_->scoreRankingInfo.size(), 1u);
    manager_->SendAppIconClick(0, 1); // stays until the server closes
    ASSERT_TRUE(PumpIdle());
    // The connection ended without an account, so the click must not have been stored.
    EXPECT_EQ(CountRows("app_icon_clicks"), 0);
}

TEST_F(SocketManagerTest, SecondRequestReplacesTheFirst) {
    const std::string other = OtherPlayer("Rin", 15000, 4);
    MakeAccount();
    RecordingDelegate first, second;
    // Unlike a gated request, AvatarReqInfo does not give way to the one in progress but takes its
    // place. Only the second delegate may hear anything.
    manager_->ReqRanking(&first);
    manager_->AvatarReqInfo({other}, &second);
    ASSERT_TRUE(PumpIdle());
    std::this_thread::sleep_for(50ms);
    eng::DrainMainThreadTasks();
    EXPECT_EQ(first.Calls(), 0);
    EXPECT_EQ(second.avatarCalls, 1);
    EXPECT_TRUE(settings_->scoreRankingInfo.empty()); // the ranking answer was never handled
}

TEST_F(SocketManagerTest, CancelStopsTheCallbackButTheResultIsStored) {
    OtherPlayer("Rin", 15000, 4);
    MakeAccount();
    RecordingDelegate delegate;
    manager_->ReqRanking(&delegate);
    manager_->Cancel();
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(delegate.Calls(), 0);
    // Only Rin has sent a score, so one row is the whole ranking. Cancel drops the delegate, not
    // the request.
    EXPECT_EQ(settings_->scoreRankingInfo.size(), 1u);
}

TEST_F(SocketManagerTest, ReleasedWhileAnswersAreInFlight) {
    MakeAccount();
    RecordingDelegate delegate;
    // The delays of 0, 3, 6, 9 and 12 ms release the manager at different stages of its request.
    for (int i = 0; i < 5; ++i) {
        manager_->ReqRanking(&delegate);
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 3));
        manager_ = MakeManager(server_.port()); // the old one goes while its request runs
    }
    // Keeps draining for 200 ms, so that a late task of a released manager would still show up as
    // a callback.
    Pump([] { return false; }, 200ms);
    EXPECT_EQ(delegate.Calls(), 0);
}

// A peer that accepts, asks for the request and closes without answering.
TEST_F(SocketManagerTest, CloseDuringFriendIdCheckReportsMinusOne) {
    MakeAccount();
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back for the manager.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread peer([&] {
        const int fd = accept(listener, nullptr, nullptr);
        SendAcceptPacket(fd);
        uint8_t buffer[256];
        [[maybe_unused]] ssize_t n;
        // Reading first makes sure the close comes while the manager waits for the answer, not
        // before it has sent.
        n = read(fd, buffer, sizeof buffer); // the request
        close(fd);
    });
    eng::RefPtr<SocketManager> manager = MakeManager(ntohs(a.sin_port));
    RecordingDelegate delegate;
    manager->ReqCheckFriendID("1234567890", &delegate);
    ASSERT_TRUE(Pump([&] { return manager->IsStateIdle(); }));
    // The thread uses the listener, so it is joined before the listener is closed.
    peer.join();
    close(listener);
    EXPECT_EQ(delegate.checkCalls, 1);
    // A connection lost during the check is reported as -1 with an empty name, so the caller is
    // not left waiting.
    EXPECT_EQ(delegate.checkResult, -1);
    EXPECT_EQ(delegate.checkNickname, "");
}

// A peer that accepts every connection, records each request and ends it in order, except the first
// score, which it ends with a reset (the server's "not stored").
TEST_F(SocketManagerTest, AScoreTheServerDidNotStoreIsSentAgainAfterTheNextRequest) {
    MakeAccount();
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Declared before the thread's owner and so destroyed after it: the listener stays open until
    // the thread has ended, also when an assertion leaves the test early.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closeListener{listener};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 4);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> requests;
    std::atomic<bool> stop{false};
    // Sets the flag before joining; the other way round, the join would wait for a loop that
    // nobody stops.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread thread;
        ~Joiner() {
            stop = true;
            thread.join();
        }
    } peer{stop, std::thread([&] {
               int scores = 0;
               while (!stop) {
                   pollfd ready{listener, POLLIN, 0};
                   // Waiting at most 20 ms at a time lets the loop notice the stop flag, which a
                   // blocking accept would not.
                   if (poll(&ready, 1, 20) <= 0) continue;
                   const int fd = accept(listener, nullptr, nullptr);
                   SendAcceptPacket(fd);
                   ssize_t n = 0;
                   std::vector<uint8_t> body;
                   CFrameAssembler assembler;
                   uint8_t buffer[512];
                   // A frame may arrive in several pieces, so reading goes on until the assembler
                   // delivers a whole packet or the connection ends.
                   while (body.empty() && (n = read(fd, buffer, sizeof buffer)) > 0)
                       assembler.Feed(buffer, size_t(n),
                                      [&](const uint8_t* b, size_t l) { body.assign(b, b + l); });
                   uint32_t category = 0, command = 0;
                   CPacketBase::PeekHeader(body.data(), body.size(), category, command);
                   if (category == CPacketBase::CategoryScore && command == ScoreCmdSendScore &&
                       scores++ == 0) {
                       // Lingering with a time of 0 makes close() reset the connection instead of
                       // ending it in order. The counter goes up for score packets only, so just
                       // the first score is hit.
                       const linger reset{1, 0};
                       setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                   }
                   {
                       // Recorded before the close, so once the manager has seen the connection
                       // end, its request is already in the list.
                       std::lock_guard<std::mutex> lock(mutex);
                       requests.push_back(body);
                   }
                   close(fd);
               }
           })};
    eng::RefPtr<SocketManager> manager = MakeManager(ntohs(a.sin_port));
    // Returns copies taken under the lock, since the peer thread may add to the list at any
    // moment. The category is compared too, because a command number alone does not identify a
    // packet.
    const auto Sent = [&](uint32_t wantCommand) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::vector<uint8_t>> found;
        for (const auto& body : requests) {
            uint32_t category = 0, command = 0;
            if (CPacketBase::PeekHeader(body.data(), body.size(), category, command) &&
                command == wantCommand &&
                category ==
                    (wantCommand == ScoreCmdSendScore ? CPacketBase::CategoryScore : CPacketBase::CategoryAd))
                found.push_back(body);
        }
        return found;
    };
    manager->SendScore(13500, 14000, 7);
    // After the reset the manager is idle again but remembers the score as unsent.
    EXPECT_TRUE(Pump([&] { return manager->IsStateIdle() && manager->HasUnsentScore(); }));
    std::this_thread::sleep_for(50ms); // not sent again at once, into the same failure
    eng::DrainMainThreadTasks();
    EXPECT_EQ(Sent(ScoreCmdSendScore).size(), 1u);
    manager->ReqRefreshTime(); // the next request gets through; then the score goes again
    // The score counts as delivered only when the connection ends in order, so both the second
    // copy and the cleared flag are waited for.
    EXPECT_TRUE(Pump([&] { return Sent(ScoreCmdSendScore).size() == 2 && !manager->HasUnsentScore(); }));
    EXPECT_EQ(Sent(AdCmdReqRefreshTime).size(), 1u);
    const auto scores = Sent(ScoreCmdSendScore);
    ASSERT_EQ(scores.size(), 2u);
    // The repeat must be the same packet byte for byte, not one built anew from values that may
    // have changed since.
    EXPECT_EQ(scores[0], scores[1]);
    CPacketScoreSendScore again;
    ASSERT_TRUE(again.SetPacket(scores[1].data(), scores[1].size()));
    EXPECT_EQ(again.GetScore(), 13500);
    EXPECT_EQ(again.GetCoinCount(), 7);
}

TEST(SocketManagerAddressTest, AGivenAddressOverridesTheBuiltInOne) {
    struct Case {
        const char* value;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {{"", "127.0.0.1", 10005, false},
                          {"10.0.0.2:7000", "10.0.0.2", 7000, false},
                          {"game.example:99", "game.example", 99, false},
                          {"host-only", "host-only", 10005, false},
                          {"tls://play.example:10443", "play.example", 10443, true},
                          {"tls://play.example", "play.example", 10005, true},
                          // malformed: the built-in address stays, plain
                          {"bad:port", "127.0.0.1", 10005, false},
                          {"h:0", "127.0.0.1", 10005, false},
                          {"h:65536", "127.0.0.1", 10005, false},
                          {"tls://", "127.0.0.1", 10005, false},
                          {"tls://:443", "127.0.0.1", 10005, false},
                          {"tls://h:", "127.0.0.1", 10005, false},
                          {"https://h:443", "127.0.0.1", 10005, false},
                          {"TLS://h:443", "127.0.0.1", 10005, false}};
    for (const Case& c : cases) {
        const ServerAddress address = ServerAddressOr(c.value);
        EXPECT_EQ(address.host, c.host) << c.value;
        EXPECT_EQ(address.port, c.port) << c.value;
        EXPECT_EQ(address.tls, c.tls) << c.value;
        // A given address must not bring an extra trust file with it, whatever its form.
        EXPECT_TRUE(address.extraTrustFile.empty()) << c.value;
    }
}

} // namespace
