// The title scroller and the page row driven through the director as a finger would: where the
// pages rest after swipes both ways, the page marks, the arrows, and the bad input that must never
// leave the pages between two rest positions (a second finger, a tap while the pages move, a drag
// that turns back over its start, a cancelled touch).
#include "app/HostBridge.h"
#include "composition/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "save/CSettings.h"
#include "title/TitleLayer.h"
#include "title/TitleNodePageCollection.h"
#include "title/TitleNodeTitle.h"
#include "title/TitleScrollLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A host whose internet check the test sets.
class SwitchableHost : public HostBridge {
public:
    bool online = false;
    bool IsInternetConnection() override { return online; }
};

class TitlePagerTest : public testing::Test {
protected:
    // Before the title is built (online tests restart it).
    virtual bool Online() const { return false; }

    void SetUp() override {
        host_.online = Online();
        SetHostBridge(&host_);
        dir_ = (fs::temp_directory_path() / ("mg_title_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
        eng::Director::instance().reset();
        app_ = std::make_unique<GameApp>();
        app_->SetSettingsDirectory(dir_);
        app_->SetSocketManagerEnabled(false);
        app_->SetFirstSceneFactory([] { return TitleLayer::scene(); });
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        // A player with a nickname: the title page opens no avatar dialog over the pages.
        app_->GetSetting()->avatarInfo.nickName = "Kai";
        Frames(2);
        auto* layer =
            dynamic_cast<TitleLayer*>(eng::Director::instance().getRunningScene()->getChildByTag(1));
        ASSERT_NE(layer, nullptr);
        title_ = layer;
        scroller_ = layer->GetScroller();
        collection_ = dynamic_cast<TitleNodePageCollection*>(scroller_->GetPages()[1]->node.get());
        ASSERT_NE(collection_, nullptr);
        Frames(60); // past the title page's first half second
    }
    void TearDown() override {
        eng::Director::instance().reset();
        eng::AutoreleasePool::drain();
        app_.reset();
        SetHostBridge(nullptr);
        fs::remove_all(dir_);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance().mainLoop(1.0f / 60, false);
    }
    static void Down(int id, float x, float y) {
        eng::Director::instance().handleTouchesBegin({{id, {x, y}}});
        Frames(1);
    }
    static void Move(int id, float x, float y) {
        eng::Director::instance().handleTouchesMove({{id, {x, y}}});
        Frames(1);
    }
    static void Up(int id, float x, float y) {
        eng::Director::instance().handleTouchesEnd({{id, {x, y}}});
        Frames(1);
    }
    // A finger from x0 to x1 in `steps` frames at y 240.
    static void Swipe(float x0, float x1, int steps = 8) {
        Down(0, x0, 240);
        for (int i = 1; i <= steps; ++i) Move(0, x0 + (x1 - x0) * static_cast<float>(i) / steps, 240);
        Up(0, x1, 240);
    }
    static void Tap(float x, float y) {
        Down(0, x, y);
        Up(0, x, y);
    }
    float TitleX() const { return scroller_->GetPages()[0]->node->getPositionX(); }
    float CollectionX() const { return collection_->getPositionX(); }
    bool OnTitlePage() const { return scroller_->GetCurrentPage() == scroller_->GetPages()[0]->node.get(); }
    bool OnSubPage(int i) const {
        return !OnTitlePage() && collection_->GetCurrentIndex() == i && CollectionX() == 0 &&
               collection_->GetSubPage(static_cast<size_t>(i))->getPositionX() == 0;
    }
    bool AtRest() const { return scroller_->IsAtRest() && collection_->IsRowAtRest(); }
    // Settles any animation: 30 frames are more than a 0.25 s move and a 0.15 s fade.
    static void Settle() { Frames(30); }

    SwitchableHost host_;
    std::string dir_;
    std::unique_ptr<GameApp> app_;
    TitleLayer* title_ = nullptr;
    TitleScrollLayer* scroller_ = nullptr;
    TitleNodePageCollection* collection_ = nullptr;
};

TEST_F(TitlePagerTest, SwipesFromTheTitleEnterTheRowAtEitherEndWithItsMarkLit) {
    ASSERT_TRUE(OnTitlePage());
    EXPECT_EQ(TitleX(), 0);
    EXPECT_EQ(CollectionX(), 320);

    // Finger moving left: sub-page 0, the title one screen to the left.
    Swipe(250, 60);
    Settle();
    EXPECT_TRUE(OnSubPage(0));
    EXPECT_EQ(TitleX(), -320);
    EXPECT_TRUE(AtRest());
    const auto& marks = collection_->GetMarks();
    ASSERT_EQ(marks.size(), 7u);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i]->getOpacity(), i == 0 ? 255 : 128) << i;
        EXPECT_EQ(marks[i]->getPositionX(), 112 + 16 * static_cast<float>(i));
        EXPECT_EQ(marks[i]->getPositionY(), 480 - 418);
    }
    // Row end: a swipe to the right hands over to the scroller and brings the title back.
    Swipe(70, 260);
    Settle();
    ASSERT_TRUE(OnTitlePage());
    EXPECT_EQ(TitleX(), 0);
    EXPECT_EQ(CollectionX(), 320); // it left to the right

    // Finger moving right: the row is laid out afresh and shows its last sub-page.
    Swipe(70, 260);
    Settle();
    EXPECT_TRUE(OnSubPage(6));
    EXPECT_EQ(TitleX(), 320);
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i]->getOpacity(), i == 6 ? 255 : 128) << i;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(collection_->GetSubPage(static_cast<size_t>(i))->getPositionX(), (i - 6) * 320.0f) << i;
}

TEST_F(TitlePagerTest, ArrowsStepOneSubPageInTheMiddleOfTheRow) {
    Tap(304, 228); // right arrow: room select
    Settle();
    ASSERT_TRUE(OnSubPage(0));
    Tap(304, 228);
    Settle();
    EXPECT_TRUE(OnSubPage(1));
    Tap(304, 228);
    Settle();
    EXPECT_TRUE(OnSubPage(2));
    Tap(16, 228); // left arrow
    Settle();
    EXPECT_TRUE(OnSubPage(1));
    EXPECT_TRUE(AtRest());
}

TEST_F(TitlePagerTest, ASecondFingerDuringADragIsIgnored) {
    Down(0, 250, 240);
    Move(0, 230, 240);
    Move(0, 200, 240);
    Down(1, 100, 300);
    Move(1, 60, 300);
    Move(1, 20, 300);
    Up(1, 20, 300);
    Move(0, 150, 240);
    Move(0, 60, 240);
    Up(0, 60, 240);
    Settle();
    EXPECT_TRUE(OnSubPage(0));
    EXPECT_TRUE(AtRest());
}

TEST_F(TitlePagerTest, ATapWhileThePagesMoveLeavesThemAtRest) {
    Swipe(250, 60);
    // The animation has just begun; taps and drags now cannot start another.
    ASSERT_FALSE(scroller_->IsScrollEnabled());
    Tap(160, 240);
    Down(0, 250, 240);
    Move(0, 200, 240);
    Settle();
    Move(0, 100, 240);
    Up(0, 60, 240);
    Settle();
    EXPECT_TRUE(OnSubPage(0));
    EXPECT_TRUE(AtRest());
}

TEST_F(TitlePagerTest, ADragThatTurnsBackOverItsStartSnapsThePagesAndIsSpent) {
    Down(0, 200, 240);
    Move(0, 220, 240); // leaves the dead zone: the drag is measured from 220
    Move(0, 260, 240);
    EXPECT_EQ(TitleX(), 40);
    EXPECT_EQ(CollectionX(), -320 + 40);
    Move(0, 180, 240); // back over 220: snapped to rest, this touch can no longer drag
    EXPECT_EQ(TitleX(), 0);
    Move(0, 40, 240);
    EXPECT_EQ(TitleX(), 0);
    Up(0, 40, 240);
    Settle();
    EXPECT_TRUE(OnTitlePage());
    EXPECT_TRUE(AtRest());
}

TEST_F(TitlePagerTest, TheRowNeverStaysBetweenTwoSubPages) {
    Swipe(250, 60);
    Settle();
    ASSERT_TRUE(OnSubPage(0));
    // On the first sub-page a drag to the left that comes back to its start keeps its direction;
    // released right where it began, the row still slides back.
    Down(0, 200, 240);
    Move(0, 190, 240);
    Move(0, 150, 240);
    EXPECT_NE(collection_->GetSubPage(0)->getPositionX(), 0);
    Move(0, 210, 240);
    Move(0, 200, 240);
    Up(0, 200, 240);
    Settle();
    EXPECT_TRUE(OnSubPage(0));
    EXPECT_TRUE(AtRest());

    // A middle sub-page follows the new direction: left past the start, then right, ends one
    // sub-page back.
    Tap(304, 228);
    Settle();
    ASSERT_TRUE(OnSubPage(1));
    Down(0, 200, 240);
    Move(0, 180, 240);
    Move(0, 150, 240);
    Move(0, 250, 240);
    Up(0, 380, 240);
    Settle();
    EXPECT_TRUE(OnSubPage(0));
    EXPECT_TRUE(AtRest());
}

TEST_F(TitlePagerTest, ACancelledDragSlidesThePagesBack) {
    Down(0, 250, 240);
    Move(0, 240, 240);
    Move(0, 200, 240);
    ASSERT_NE(TitleX(), 0);
    GameApp::TouchCancel();
    Settle();
    EXPECT_TRUE(OnTitlePage());
    EXPECT_TRUE(AtRest());
    // The finger that was cancelled moves the pages no more.
    Move(0, 100, 240);
    Up(0, 60, 240);
    Settle();
    EXPECT_TRUE(OnTitlePage());

    Down(0, 250, 240);
    Move(0, 240, 240);
    Move(0, 200, 240);
    eng::Director::instance().handleTouchesCancel({{0, {200, 240}}});
    Settle();
    EXPECT_TRUE(OnTitlePage());
    EXPECT_TRUE(AtRest());
}

class TitleRankingFetchTest : public TitlePagerTest {
protected:
    bool Online() const override { return true; }
};

TEST_F(TitleRankingFetchTest, WaitsForAnAccountThenFetchesOnce) {
    // Set up ran one second and two frames of the two-second wait; with no friend ID the fetch is
    // put off again and again.
    EXPECT_GT(collection_->GetRankingTimer(), 0);
    Frames(60 * 5);
    EXPECT_GT(collection_->GetRankingTimer(), 0);
    EXPECT_LE(collection_->GetRankingTimer(), TitleNodePageCollection::kRankingDelay);
    // Once the account exists the fetch goes out within two seconds, and only once.
    app_->GetSetting()->avatarInfo.friendID = "1234567890";
    Frames(121);
    EXPECT_EQ(collection_->GetRankingTimer(), 0);
    Frames(240);
    EXPECT_EQ(collection_->GetRankingTimer(), 0);
}

TEST_F(TitlePagerTest, OfflineTheRankingsAreNeverFetched) {
    EXPECT_EQ(collection_->GetRankingTimer(), 0);
}

} // namespace
