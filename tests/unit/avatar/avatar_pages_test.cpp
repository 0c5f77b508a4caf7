// The avatar page, its dialogs, the friends' ranking and the two ranking pages inside a real title
// scene, against a real game server on loopback with its own database. Touches go through the
// director as a finger's would; typing goes through the open edit box as the desktop's keyboard does.
#include "app/HostBridge.h"
#include "composition/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextEditBox.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "online/SocketManager.h"
#include "save/CSettings.h"
#include "server/SqliteGameStore.h"
#include "server/test_server_harness.h"
#include "title/AvatarInfoSender.h"
#include "title/TitleLayer.h"
#include "title/TitleNodeAvatar.h"
#include "title/TitleNodeAvatarChangeAvatar.h"
#include "title/TitleNodeAvatarFriendID.h"
#include "title/TitleNodeAvatarIdle.h"
#include "title/TitleNodeAvatarMessage.h"
#include "title/TitleNodeAvatarRanking.h"
#include "title/TitleNodeAvatarSetting.h"
#include "title/TitleNodeCoinRanking.h"
#include "title/TitleNodePageCollection.h"
#include "title/TitleNodeRanking.h"
#include "title/TitleNodeTitle.h"
#include "title/TitleScrollLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Online or not as the test says, with the game's English texts.
class OnlineHost : public HostBridge {
public:
    // Each usable line is split at its first " = ", so a value may itself contain " = ". Blank
    // lines, lines starting with '#' and lines without the separator are skipped. If the file
    // cannot be opened the loop never runs, the map stays empty and every lookup answers nullopt.
    OnlineHost() {
        std::ifstream in(std::string(MG_SOURCE_DIR) + "/assets/strings/en.txt");
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find(" = ");
            if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
            std::string value = line.substr(eq + 3);
            // The file spells a line break as a backslash followed by n; each such pair becomes
            // one real newline. The replacement holds no backslash, so the search from the start
            // comes to an end.
            for (size_t at; (at = value.find("\\n")) != std::string::npos;) value.replace(at, 2, "\n");
            texts[line.substr(0, eq)] = value;
        }
    }
    bool online = true;
    bool IsInternetConnection() override { return online; }
    std::optional<std::string> LocalizedString(const std::string& key, int) override {
        auto it = texts.find(key);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> texts;
};

ServerConfig QuickServerConfig() {
    ServerConfig config;
    config.idleTimeoutSeconds = 1;
    return config;
}

// UI points of the avatar screens (origin (0, 56) on the 320 x 480 screen).
constexpr float kOY = 56;

// Each test gets its own server, database connection, settings directory and app. The test acts
// through touches and typing, then checks three places: the screens, the settings in memory and
// the rows in the server's database.
class AvatarPagesTest : public testing::Test {
protected:
    // The player's nickname before the title is built; empty opens the setting dialog.
    virtual std::string InitialNickname() const { return "Kai"; }

    // The order matters. The server must be up before its database path and port are asked for,
    // and the host bridge, settings directory and scene factory are in place before the launch
    // that may use them. A failed ASSERT leaves SetUp at once, so later steps can rely on earlier
    // ones.
    void SetUp() override {
        eng::SetLogQuiet(true);
        avatar::AvatarInfoSender::ResetForTesting();
        ASSERT_TRUE(server_.started()) << server_.error();
        std::string error;
        // A second connection to the database the server itself works on, so a test can add
        // players and read results without going through the network.
        ASSERT_TRUE(db_.Open(server_.config().databasePath, false, error)) << error;
        SetHostBridge(&host_);
        dir_ = testserver::MakeTempDir();
        eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
        eng::Director::instance().reset();
        app_ = std::make_unique<GameApp>();
        GameSettings where;
        where.server = ServerAddressOr("127.0.0.1:" + std::to_string(server_.port()));
        app_->SetGameSettings(where);
        app_->SetSettingsDirectory(dir_);
        app_->SetFirstSceneFactory([] { return TitleLayer::scene(); });
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        settings_ = app_->GetSetting();
        // The settings come from the launched app, so the nickname can only be set now. It must
        // happen before BuildTitle runs the first frames, because the title decides there whether
        // to open the setting dialog.
        settings_->avatarInfo.nickName = InitialNickname();
        BuildTitle();
    }
    // The scene goes first, while the app and host it may still use exist. The frames and the pool
    // drain let go of the remaining nodes, then the app is destroyed and the tasks it left for the
    // main thread are run. The bridge is cleared last, since host_ is a member of this fixture and
    // is about to be destroyed.
    void TearDown() override {
        eng::Director::instance().reset();
        Frames(2);
        eng::AutoreleasePool::drain();
        app_.reset();
        eng::DrainMainThreadTasks();
        SetHostBridge(nullptr);
        fs::remove_all(dir_);
    }

    // Looks the pages up again in the running scene and stores plain pointers to them. It must be
    // called after each scene change, or the members would still point into the previous scene.
    // Page 0 is the title and page 1 the collection, whose sub-pages 5, 2 and 3 are the avatar,
    // the ranking and the coin ranking.
    void BuildTitle() {
        Frames(2);
        auto* layer =
            dynamic_cast<TitleLayer*>(eng::Director::instance().getRunningScene()->getChildByTag(1));
        ASSERT_NE(layer, nullptr);
        scroller_ = layer->GetScroller();
        collection_ = dynamic_cast<TitleNodePageCollection*>(scroller_->GetPages()[1]->node.get());
        titlePage_ = dynamic_cast<TitleNodeTitle*>(scroller_->GetPages()[0]->node.get());
        ASSERT_NE(collection_, nullptr);
        ASSERT_NE(titlePage_, nullptr);
        avatarPage_ = dynamic_cast<TitleNodeAvatar*>(collection_->GetSubPage(5));
        rankingPage_ = dynamic_cast<TitleNodeRanking*>(collection_->GetSubPage(2));
        coinPage_ = dynamic_cast<TitleNodeCoinRanking*>(collection_->GetSubPage(3));
        ASSERT_NE(avatarPage_, nullptr);
        ASSERT_NE(rankingPage_, nullptr);
        ASSERT_NE(coinPage_, nullptr);
        Frames(40); // past the title page's first half second
    }

    static void Frames(int n) {
        // Game time advances by a fixed 1/60 s per frame however long the frame really takes, so
        // 60 frames are one second for every animation and timer in the scene.
        for (int i = 0; i < n; ++i) eng::Director::instance().mainLoop(1.0f / 60, false);
    }
    // Frames with a little real time each, for the server's answers.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames = 400) {
        // The condition is tested before each frame and once more after the last one. The default
        // of 400 frames allows about 6.7 s of game time and at least 2 s of real time. The result
        // says whether the condition held, so callers wrap it in ASSERT_TRUE.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
            Frames(1);
        }
        return done();
    }
    // A frame runs after the press and another after the release, so the scene sees them as
    // separate steps and has acted on the tap when this returns.
    static void Tap(float x, float y) {
        eng::Director::instance().handleTouchesBegin({{0, {x, y}}});
        Frames(1);
        eng::Director::instance().handleTouchesEnd({{0, {x, y}}});
        Frames(1);
    }
    static void Swipe(float x0, float x1) {
        eng::Director::instance().handleTouchesBegin({{0, {x0, 240}}});
        Frames(1);
        // Eight equal moves, one per frame, look like a drag rather than a jump: from 60 to 250
        // the finger goes 23.75 points per frame. The 30 frames after the release give the page
        // half a second to come to rest.
        for (int i = 1; i <= 8; ++i) {
            eng::Director::instance().handleTouchesMove({{0, {x0 + (x1 - x0) * float(i) / 8, 240}}});
            Frames(1);
        }
        eng::Director::instance().handleTouchesEnd({{0, {x1, 240}}});
        Frames(30);
    }
    // What the keyboard does with the open box: the text, then Return; a few frames for the dialog.
    static void Type(const std::string& text) {
        // A failed ASSERT only leaves this helper, not the calling test, so the test goes on and
        // reports its own failures as well.
        eng::TextEditBox* box = eng::TextEditBox::active();
        ASSERT_NE(box, nullptr) << "no text input open";
        // Clears what the box already shows, so the typed text replaces it instead of being added
        // to it.
        box->setText("");
        box->handleTextInput(text.c_str());
        box->handleKey(eng::TextEditBox::Key::Return);
        Frames(3);
    }
    // From the title page: finger moving right twice shows sub-page 6, then 5.
    void GoToAvatarPage() {
        Swipe(60, 250);
        Swipe(60, 250);
        ASSERT_EQ(collection_->GetCurrentIndex(), 5);
    }
    TitleNodeAvatarIdle* Idle() const { return avatarPage_->GetIdleScreen(); }
    bool HasAccount() const { return !settings_->avatarInfo.friendID.empty(); }
    // Waits for the idle state as well as the friend ID, because the ID alone does not show that
    // the avatar page has finished with the server's answer.
    void WaitForAccount() {
        ASSERT_TRUE(
            RunUntil([&] { return HasAccount() && Idle()->GetState() == TitleNodeAvatarIdle::kStateIdle; }));
    }

    // Another player, made on the server directly.
    std::string AddPlayer(const std::string& nickname, int type, int bestTime, int coins = 0) {
        // EXPECT is used here because ASSERT cannot leave a function that returns a value. The
        // score is submitted only when a time or coins are given, so a player added with 0 and 0
        // has an account and avatar but no score.
        std::string account, friendID;
        EXPECT_TRUE(db_.CreateAccount(1, account, friendID));
        EXPECT_TRUE(db_.SetAvatarInfo(account, nickname, type));
        if (bestTime > 0 || coins > 0) {
            EXPECT_TRUE(db_.SubmitScore(account, bestTime, bestTime, coins));
        }
        return friendID;
    }
    std::string ServerNickname(const std::string& friendID) {
        auto profile = db_.FindByFriendID(friendID);
        return profile ? profile->nickname : "<none>";
    }
    static std::vector<std::string> LabelTexts(const std::vector<eng::RefPtr<eng::Node>>& items) {
        std::vector<std::string> out;
        // Nodes that are not labels are passed over, so positions in the result do not match
        // positions in the item list.
        for (auto& node : items) {
            if (auto* label = dynamic_cast<eng::LabelTTF*>(node.get())) out.push_back(label->getString());
        }
        return out;
    }
    static bool Holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Declared first and therefore destroyed last: db_, which is open on this server's database,
    // closes before the server goes away.
    testserver::RunningServer server_{QuickServerConfig()};
    SqliteGameStore db_;
    OnlineHost host_;
    std::string dir_;
    std::unique_ptr<GameApp> app_;
    CSettings* settings_ = nullptr;
    // These pointers own nothing. They are valid from BuildTitle until the scene is replaced.
    TitleScrollLayer* scroller_ = nullptr;
    TitleNodePageCollection* collection_ = nullptr;
    TitleNodeTitle* titlePage_ = nullptr;
    TitleNodeAvatar* avatarPage_ = nullptr;
    TitleNodeRanking* rankingPage_ = nullptr;
    TitleNodeCoinRanking* coinPage_ = nullptr;
};

// Searches the direct children only and returns the first of type T. A null parent gives null, so
// the result of a getter can be passed in unchecked.
template <class T> T* FindChild(eng::Node* parent) {
    if (!parent) return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

class FirstLaunchTest : public AvatarPagesTest {
protected:
    std::string InitialNickname() const override { return ""; }
};

TEST_F(FirstLaunchTest, DialogOpensOnceGetsAnAccountAndSendsTheChosenNicknameAndAvatar) {
    ASSERT_NE(titlePage_->GetAvatarDialog(), nullptr);
    // Without a nickname the dialog does not close.
    Tap(296, kOY + 24);
    ASSERT_NE(titlePage_->GetAvatarDialog(), nullptr);

    // A nickname longer than 8 characters is cut by the text input.
    Tap(160, kOY + 184);
    Type("Kaitlinnnnnn");
    EXPECT_EQ(settings_->avatarInfo.nickName, "Kaitlinn");
    // An empty entry keeps the nickname.
    Tap(160, kOY + 184);
    Type("");
    EXPECT_EQ(settings_->avatarInfo.nickName, "Kaitlinn");

    // The chooser: next page, the first cell of page 1 (type 35), confirm.
    Tap(160, kOY + 120);
    auto* chooser = FindChild<TitleNodeAvatarChangeAvatar>(titlePage_->GetAvatarDialog());
    ASSERT_NE(chooser, nullptr);
    Tap(290, kOY + 295);
    Tap(144, kOY + 34);
    Tap(216, kOY + 300);
    Frames(20);
    EXPECT_EQ(settings_->avatarInfo.type, 35);

    // The same point as the refused tap at the start; it closes the dialog now because a nickname
    // has been set.
    Tap(296, kOY + 24);
    EXPECT_EQ(titlePage_->GetAvatarDialog(), nullptr);
    WaitForAccount();
    const std::string id = settings_->avatarInfo.friendID;
    EXPECT_EQ(id.size(), 10u);
    // The nickname test must come first: it is true only if the profile exists, which makes
    // reading avatarType through the second lookup valid.
    ASSERT_TRUE(RunUntil(
        [&] { return ServerNickname(id) == "Kaitlinn" && db_.FindByFriendID(id)->avatarType == 35; }));
    EXPECT_EQ(Idle()->GetMessageText(), "Your friend ID: " + id);

    // The same launch's next title screen does not open the dialog again, even without a nickname.
    settings_->avatarInfo.nickName.clear();
    // Replacing the scene leaves the stored page pointers stale, so BuildTitle must run before
    // titlePage_ is used again.
    eng::Director::instance().replaceScene(TitleLayer::scene());
    BuildTitle();
    EXPECT_EQ(titlePage_->GetAvatarDialog(), nullptr);
}

TEST_F(AvatarPagesTest, FriendIDEntryOutcomes) {
    WaitForAccount();
    const std::string mia = AddPlayer("Mia", 3, 0);
    GoToAvatarPage();
    // The cases share one friend list and run in order: the first adds Mia, the second depends on
    // her being there, and the rest must leave the count at 1.
    const struct {
        std::string typed;
        std::string message; // empty: the screen closes without a message
        size_t friendsAfter;
    } cases[] = {
        {mia, "Mia is now your friend!", 1},
        {mia, "Mia is now your friend!", 1}, // already listed:
                                             // not listed twice
        {"0000000000", "No player has that ID.", 1},
        {settings_->avatarInfo.friendID, "", 1},
        {"", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Tap(160, kOY + 216);
        auto* screen = dynamic_cast<TitleNodeAvatarFriendID*>(Idle()->GetSubScreen());
        ASSERT_NE(screen, nullptr);
        Type(c.typed);
        if (c.message.empty()) {
            // The player's own ID and an empty entry are settled without asking the server, so the
            // screen has already closed when Type returns.
            EXPECT_FALSE(screen->IsChecking());
            EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
        } else {
            ASSERT_TRUE(RunUntil([&] { return screen->GetMessageScreen() != nullptr; }));
            EXPECT_EQ(screen->GetMessageScreen()->GetText(), c.message);
            // One tap dismisses the message and the entry screen together.
            Tap(160, 240);
            EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
        }
        EXPECT_EQ(settings_->avatarInfo.rankingFriendID.size(), c.friendsAfter);
        // A closed screen still fades out for a moment; these frames let it go before the next
        // case taps the same spot.
        Frames(20);
    }
}

TEST_F(AvatarPagesTest, FriendIDCheckWithTheServerDownSaysSoAndTheScreenCloses) {
    WaitForAccount();
    GoToAvatarPage();
    // Stopped only now, because the account and the avatar page needed the server.
    server_.Stop();
    Tap(160, kOY + 216);
    auto* screen = dynamic_cast<TitleNodeAvatarFriendID*>(Idle()->GetSubScreen());
    ASSERT_NE(screen, nullptr);
    Type("1234567890");
    // The timeout is in seconds and the limit in frames, so it is multiplied by 60; the extra 60
    // frames leave one second of slack for the message to appear.
    ASSERT_TRUE(RunUntil([&] { return screen->GetMessageScreen() != nullptr; },
                         int(TitleNodeAvatarFriendID::kCheckTimeout * 60) + 60));
    EXPECT_EQ(screen->GetMessageScreen()->GetText(), "Could not reach the server. Please try again.");
    EXPECT_TRUE(settings_->avatarInfo.rankingFriendID.empty());
    Tap(160, 240);
    EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
}

TEST_F(AvatarPagesTest, FriendListFullOnlyShowsTheMessage) {
    WaitForAccount();
    // Fills the list directly in the settings with the made-up IDs 1000000000 to 1000000006. The
    // server is never asked about them, since a full list is refused before any entry.
    for (int i = 0; i < 7; ++i)
        settings_->avatarInfo.rankingFriendID.push_back(std::to_string(1000000000 + i));
    GoToAvatarPage();
    Tap(160, kOY + 216);
    auto* screen = dynamic_cast<TitleNodeAvatarFriendID*>(Idle()->GetSubScreen());
    ASSERT_NE(screen, nullptr);
    // The message takes the place of the text input, so no edit box may be open behind it.
    EXPECT_EQ(eng::TextEditBox::active(), nullptr);
    ASSERT_NE(screen->GetMessageScreen(), nullptr);
    EXPECT_EQ(screen->GetMessageScreen()->GetText(), "Your friend list is full (7 friends).");
}

TEST_F(AvatarPagesTest, AvatarRankingOrdersByTimeShowsTheOwnRowAndRemovesAFriend) {
    WaitForAccount();
    const std::string mia = AddPlayer("Mia", 3, 60000);
    const std::string noa = AddPlayer("Noa", 4, 50000);
    const std::string ivo = AddPlayer("Ivo", 5, 0);
    // Mia is listed before Noa although Noa's time is smaller, so the list order alone cannot
    // produce the expected result.
    settings_->avatarInfo.rankingFriendID = {mia, ivo, noa};
    GoToAvatarPage();
    Tap(160, kOY + 152);
    auto* ranking = dynamic_cast<TitleNodeAvatarRanking*>(Idle()->GetSubScreen());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->GetStatusText(), "Loading...");
    // Three friends and the player's own entry make four rows.
    ASSERT_TRUE(RunUntil([&] { return ranking->GetRowCount() == 4; }));
    EXPECT_FALSE(ranking->IsStatusVisible());
    std::string order;
    for (auto& e : ranking->GetEntries()) order += e->nickName + " ";
    // Noa's 50000 comes before Mia's 60000. Ivo and Kai both have no time, so they keep their
    // order behind the others.
    EXPECT_EQ(order, "Noa Mia Ivo Kai "); // no time: last, in the order received
    // The answer also fills the avatar cache in the settings, not just the rows on screen.
    ASSERT_NE(settings_->GetAvatarInfoCache(noa.c_str()), nullptr);
    EXPECT_EQ(settings_->GetAvatarInfoCache(noa.c_str())->nickName, "Noa");

    // The player's own row (row 3) offers nothing.
    Tap(160, kOY + 64 + 32 * 3);
    Frames(5);
    EXPECT_EQ(ranking->GetEntries().size(), 4u);
    // Mia's row (row 1): Cancel keeps her, Done removes her.
    Tap(160, kOY + 64 + 32);
    Tap(160, kOY + 280);
    EXPECT_EQ(ranking->GetEntries().size(), 4u);
    Tap(160, kOY + 64 + 32);
    Tap(160, kOY + 216);
    ASSERT_EQ(ranking->GetEntries().size(), 3u);
    // With Mia gone the order is Noa, Ivo, Kai, which puts Ivo at index 1.
    EXPECT_EQ(ranking->GetEntries()[1]->nickName, "Ivo");
    // The removal reaches the stored list too, and the remaining friends keep the order they were
    // stored in.
    EXPECT_EQ(settings_->avatarInfo.rankingFriendID, (std::vector<std::string>{ivo, noa}));
    EXPECT_EQ(ranking->GetRowCount(), 3u);

    Tap(296, kOY + 24);
    EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
}

TEST_F(AvatarPagesTest, AvatarRankingWithoutFriendsOrOfflineSendsNothing) {
    WaitForAccount();
    GoToAvatarPage();
    Tap(160, kOY + 152);
    auto* ranking = dynamic_cast<TitleNodeAvatarRanking*>(Idle()->GetSubScreen());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->GetStatusText(), "Add friends to see them here.");
    EXPECT_FALSE(ranking->IsWaiting());
    Tap(296, kOY + 24);
    // Lets the closed ranking fade out before the same button is tapped again.
    Frames(20);

    settings_->avatarInfo.rankingFriendID = {"1234567890"};
    // Only the host's answer changes. The server is still running, so the message must come from
    // the connection check and not from a failed request.
    host_.online = false;
    Tap(160, kOY + 152);
    ranking = dynamic_cast<TitleNodeAvatarRanking*>(Idle()->GetSubScreen());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->GetStatusText(), "No connection. Try again when you are online.");
    EXPECT_FALSE(ranking->IsWaiting());
}

TEST_F(AvatarPagesTest, ClosingTheRankingBeforeTheAnswerCancelsItsCallback) {
    WaitForAccount();
    settings_->avatarInfo.rankingFriendID = {AddPlayer("Mia", 3, 60000)};
    GoToAvatarPage();
    Tap(160, kOY + 152);
    ASSERT_NE(Idle()->GetSubScreen(), nullptr);
    Tap(296, kOY + 24); // the answer is still on its way
    EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
    // The screen goes after its fade, taking its request along; whatever the server answers later
    // must find no screen to call (the sanitizer build reports any call into the freed screen).
    RunUntil([] { return false; }, 120);
    EXPECT_EQ(Idle()->GetSubScreen(), nullptr);
    // The idle page drops its sub-screen pointer as soon as the screen closes, but the node stays
    // a child during the fade. This checks that the node itself has gone as well.
    EXPECT_EQ(FindChild<TitleNodeAvatarRanking>(Idle()), nullptr);
}

TEST_F(AvatarPagesTest, RankingPagesDrawStoredRowsAndRedrawAfterAFetch) {
    WaitForAccount();
    // Stored rows draw at once, offline.
    settings_->scoreRankingInfo = {{1, 30000, 1, "1111111111", "Old"}};
    settings_->coinCountRankingInfo = {{1, 12, 1, "1111111111", "Old"}};
    rankingPage_->UpdateRanking();
    coinPage_->UpdateRanking();
    EXPECT_TRUE(Holds(LabelTexts(rankingPage_->GetItems()), "Old"));
    EXPECT_TRUE(Holds(LabelTexts(rankingPage_->GetItems()), "05:00'00"));
    EXPECT_TRUE(Holds(LabelTexts(coinPage_->GetItems()), "12"));

    // Added after the stored rows were drawn, so Mia can reach the pages only through a fetch.
    AddPlayer("Mia", 3, 45678, 9);
    // The collection fetches 2 s after the account exists; both pages redraw from the new copy.
    ASSERT_TRUE(RunUntil([&] { return Holds(LabelTexts(rankingPage_->GetItems()), "Mia"); }, 600));
    // 45678 hundredths are 456.78 s, which is 7 minutes, 36 seconds and 78 hundredths.
    EXPECT_TRUE(Holds(LabelTexts(rankingPage_->GetItems()), "07:36'78"));
    // The fetched list replaces the stored one instead of being merged into it.
    EXPECT_FALSE(Holds(LabelTexts(rankingPage_->GetItems()), "Old"));
    EXPECT_TRUE(Holds(LabelTexts(coinPage_->GetItems()), "Mia"));
    EXPECT_TRUE(Holds(LabelTexts(coinPage_->GetItems()), "9"));
}

TEST_F(AvatarPagesTest, RedrawResendsTheAvatarWhenTheServerHasAnotherNickname) {
    WaitForAccount();
    const std::string id = settings_->avatarInfo.friendID;
    ASSERT_TRUE(RunUntil([&] { return ServerNickname(id) == "Kai"; }));
    // Waits until the earlier exchange is over, so that the change to Kai2 on the server can only
    // come from the redraw below.
    ASSERT_TRUE(RunUntil([&] { return app_->GetSocketManager()->IsStateIdle(); }));
    // Changes the local copy only, which makes it differ from the nickname the server holds.
    settings_->avatarInfo.nickName = "Kai2";
    // Calls the page's handler directly, as if a ranking answer had just arrived, instead of
    // waiting for a fetch.
    rankingPage_->OnRecvScoreResRanking();
    ASSERT_TRUE(RunUntil([&] { return ServerNickname(id) == "Kai2"; }));
    // Equal now: a further redraw sends nothing more.
    EXPECT_EQ(rankingPage_->GetState(), TitleNodeRanking::kStateIdle);
}

TEST_F(AvatarPagesTest, NicknamesTheFontCannotShowNeverBreakTheLabels) {
    // Mixes bytes that are not valid UTF-8, a control character and a four-byte character with a
    // name far longer than the text input would accept. Writing to the settings directly gets
    // round that input's own cutting.
    settings_->avatarInfo.nickName = std::string("\xff\xfe\x01") + "\xf0\x9f\x98\x80" + std::string(300, 'W');
    // The same for rows from a ranking: a sequence broken off after its first byte, a very long
    // run of such bytes, and ranks of 999 and -4.
    settings_->scoreRankingInfo = {{999, 100, 1, "x", "\xc3"}, {-4, 200, 2, "y", std::string(2000, '\xe3')}};
    avatarPage_->UpdateAvatarInfo();
    rankingPage_->UpdateRanking();
    Frames(2);
    // Cleaning a text that is already clean changes nothing, so equality shows that each label
    // received sanitized text.
    for (const std::string& text : LabelTexts(rankingPage_->GetItems()))
        EXPECT_EQ(eng::TextEditBox::sanitizeUtf8(text), text);
}

} // namespace
