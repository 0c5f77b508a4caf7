// The title scene's ad strip online and offline, its house banner, and the apps page's grid built from
// cached app lists with 0, 5 and 15 enabled apps, with its taps and names.
#include "AdsTestSupport.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/AdLayer.h"
#include "ads/views/HouseBanner.h"
#include "ads/views/RecommendLayer.h"
#include "composition/GameApp.h"
#include "engine/scene/Scene.h"
#include "title/TitleLayer.h"
#include "title/TitleNodeApps.h"
#include "title/TitleNodeFernwildGames.h"
#include "title/TitleScrollLayer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ads_test;

// Advances the game by n steps of a sixtieth of a second each, so 60 frames are one second of game
// time however long they take to run. Tests count on this to pass 15-second rotations without
// waiting for them.
void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::instance().mainLoop(1.0f / 60, false);
}

// A real PNG from the source tree, which CacheApps copies under each app's icon name. If it is
// missing, fs::copy_file throws and the test fails there.
const std::string kIcon = std::string(MG_SOURCE_DIR) + "/server/content/app_info/app_icon_101.png";

// The title scene with our host; nothing listens at the download host, so downloads fail at once.
class TitleAdsTest : public testing::Test {
protected:
    // Brings up the whole app on the title scene and leaves its ad strip in ads_. The host bridge
    // and saved settings are in place before GameApp is created, and whatever the cache folder
    // should hold at launch must be put there before this call. A second Start in one test needs a
    // TearDown between them.
    void Start(bool online) {
        host_.caches = caches_.path();
        host_.online = online;
        SetHostBridge(&host_);
        eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
        {
            // A returning player: no avatar dialog covers the title page and its strip.
            CSettings earlier(save_.path());
            // Loading first means only the two fields below change in what is saved. The inner
            // scope ends this store before the app opens its own on the same folder.
            earlier.Load();
            earlier.avatarInfo.nickName = "Kai";
            earlier.avatarSettingPending = false;
            earlier.Save();
        }
        // The Director is a singleton that outlives each test, so it is cleared before a new app
        // uses it.
        eng::Director::instance().reset();
        app_ = std::make_unique<GameApp>();
        GameSettings where;
        where.downloadHost = "http://127.0.0.1:9"; // nothing listens there: downloads fail at once
        // Everything from here to the scene factory has to be set before
        // applicationDidFinishLaunching, which starts the app with it.
        app_->SetGameSettings(where);
        app_->SetSettingsDirectory(save_.path());
        app_->SetSocketManagerEnabled(false);
        app_->SetFirstSceneFactory([] { return TitleLayer::scene(); });
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        Frames(2);
        // The title layer is found by its tag, 1, in the running scene. The cast yields null for a
        // missing child or another type, which the next check reports.
        auto* layer =
            dynamic_cast<TitleLayer*>(eng::Director::instance().getRunningScene()->getChildByTag(1));
        ASSERT_NE(layer, nullptr);
        // Borrowed from the scene: the pointer must not be used after TearDown until the next
        // Start sets it again.
        ads_ = layer->GetScroller()->GetAdLayer();
        ASSERT_NE(ads_, nullptr);
    }
    // Takes things down in reverse: scenes first, then objects waiting in the autorelease pool,
    // then the app, and the host bridge last, so that what goes earlier can still reach what it
    // uses. Some tests call this themselves between rounds, even before the first Start, and
    // googletest calls it once more at the end, so each step must bear repeating.
    void TearDown() override {
        eng::Director::instance().reset();
        eng::AutoreleasePool::drain();
        app_.reset();
        SetHostBridge(nullptr);
    }
    // App list entries in the cache, all with a real icon, as an earlier pass would have left them.
    // named: each entry has a name and a Japanese one, as the served lists do; older lists have none.
    void CacheApps(int count, bool named = false) {
        const std::string dst = caches_.path() + "/app_info";
        std::string xml = "<plist version=\"1.0\"><dict><key>root</key><array>";
        // App numbers start at 200: i = 0 gives index 200, store id app200 and icon
        // app_icon_200.png. Tests derive expected store addresses and names from this pattern.
        for (int i = 0; i < count; ++i) {
            const std::string index = std::to_string(200 + i);
            xml += "<dict><key>index</key><string>" + index +
                   "</string><key>app_id_android</key><string>app" + index +
                   "</string><key>md5_normal</key><string>x</string>" +
                   (named ? "<key>name</key><string>App " + index +
                                "</string><key>name_ja</key><string>アプリ" + index + "</string>"
                          : std::string()) +
                   "</dict>";
            fs::create_directories(dst);
            // copy_file throws when the target exists, so a test that caches apps again in the
            // same folder must empty it first.
            fs::copy_file(kIcon, dst + "/app_icon_" + index + ".png");
        }
        xml += "</array></dict></plist>";
        // With count 0 the loop makes no folder; WriteFile creates it and the list is a valid one
        // with an empty array.
        WriteFile(dst + "/app_info_list.txt", xml);
    }

    // Both folders last for the whole test, so saves and cached lists survive a TearDown and
    // Start. Members are destroyed in reverse order, which removes the folders only after the app
    // and host are gone.
    TempDir save_{"tsave"}, caches_{"tcaches"};
    // Its call log is not cleared between rounds of one test; counts add up across Starts.
    AdsHost host_;
    std::unique_ptr<GameApp> app_;
    AdLayer* ads_ = nullptr;
};

TEST_F(TitleAdsTest, OnlineStripAsksForTheBannerAndRotatesEvery15Seconds) {
    Start(true);
    Frames(60);
    EXPECT_TRUE(ads_->IsShowAd());
    EXPECT_FALSE(ads_->IsOffline());
    EXPECT_EQ(ads_->GetBannerState(), AdLayer::kBannerShown);
    EXPECT_GE(host_.Count("showAdBanner"), 1u);
    ASSERT_EQ(ads_->GetFrontPictures().size(), 1u);
    // Our own picture exists online too, but stays hidden while the host's banner is shown.
    EXPECT_FALSE(ads_->GetFrontPictures()[0]->isVisible());
    // This wait is bounded by real time, 15 seconds by default, while each step advances the game
    // one frame and runs queued main-thread tasks.
    EXPECT_TRUE(RunUntil([&] { return host_.Count("SelectViewAd") >= 1; }, [] { Frames(1); }));
    const size_t before = host_.Count("SelectViewAd");
    Frames(60 * 21); // one rotation at 15 s; one network, so the next cycle waits 5 s
    EXPECT_GT(host_.Count("SelectViewAd"), before);
}

TEST_F(TitleAdsTest, OfflineStripShowsOurPictureAndNeverRotates) {
    Start(false);
    Frames(60);
    EXPECT_TRUE(ads_->IsOffline());
    ASSERT_EQ(ads_->GetFrontPictures().size(), 1u);
    EXPECT_TRUE(ads_->GetFrontPictures()[0]->isVisible());
    EXPECT_EQ(host_.Count("showAdBanner"), 0u);
    // Taken as a baseline because only the change matters: 31 seconds would span two 15-second
    // rotations, and neither may ask for a network.
    const size_t selected = host_.Count("SelectViewAd");
    Frames(60 * 31);
    EXPECT_EQ(host_.Count("SelectViewAd"), selected);
    // A tap on the picture offline opens nothing.
    ads_->ToucheBegan({160, 470});
    ads_->ToucheEnded({160, 470});
    EXPECT_EQ(host_.Count("ShowMyAppWebView"), 0u);
    // Switching the strip off must hide our picture and also tell the host, even though its banner
    // was never requested here.
    ads_->SetShowAd(false);
    EXPECT_FALSE(ads_->GetFrontPictures()[0]->isVisible());
    EXPECT_GE(host_.Count("hideAdBanner"), 1u);
}

TEST_F(TitleAdsTest, TheHostBannerIsHiddenOverTheOptionScreenAndShownAgainAfter) {
    Start(true);
    Frames(60);
    ASSERT_EQ(ads_->GetBannerState(), AdLayer::kBannerShown);
    eng::Director& director = eng::Director::instance();
    // Kept to compare identity: popping must bring back this same scene, not a new one.
    eng::Scene* title = director.getRunningScene();
    const size_t hiddenBefore = host_.Count("hideAdBanner");
    const size_t shownBefore = host_.Count("showAdBanner");
    director.handleTouchesBegin({{0, {296, 24}}}); // the option button
    director.handleTouchesEnd({{0, {296, 24}}});
    // A single frame is enough for the scene to change, so the hide request must already be logged
    // by then.
    Frames(1);
    ASSERT_NE(director.getRunningScene(), title);
    EXPECT_GT(host_.Count("hideAdBanner"), hiddenBefore); // before the option screen showed
    Frames(30);
    EXPECT_EQ(host_.Count("showAdBanner"), shownBefore); // nothing over the option screen

    director.popScene();
    Frames(2);
    EXPECT_EQ(director.getRunningScene(), title);
    EXPECT_GT(host_.Count("showAdBanner"), shownBefore);
}

TEST_F(TitleAdsTest, OnlineTapOnTheStripOpensOurAppsView) {
    Start(true);
    Frames(60);
    // Press and release both land on the strip, which counts as a tap. The second pair starts
    // there too but ends elsewhere, so the count must stay at 1.
    ads_->ToucheBegan({160, 470});
    ads_->ToucheEnded({160, 470});
    EXPECT_EQ(host_.Count("ShowMyAppWebView"), 1u);
    ads_->ToucheBegan({160, 470});
    ads_->ToucheEnded({160, 200}); // released off the picture
    EXPECT_EQ(host_.Count("ShowMyAppWebView"), 1u);
}

TEST_F(TitleAdsTest, AppsPageGridWith0And5And15EnabledApps) {
    for (int count : {0, 5, 15}) {
        // Each round starts from an empty cache; otherwise the icons of the 5-app round would
        // collide with those of the 15-app round.
        fs::remove_all(caches_.path());
        fs::create_directories(caches_.path());
        CacheApps(count);
        Start(false);
        CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
        // The page is built only once the download pass has gone idle, so the cached list has been
        // dealt with by then.
        ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
        eng::RefPtr<TitleNodeApps> page(TitleNodeApps::create());
        // The page is ticked directly rather than through the Director; 40 ticks are two thirds of
        // a second, enough for it to reach its idle state.
        for (int i = 0; i < 40; ++i) page->tick(1.0f / 60);
        EXPECT_EQ(page->GetState(), TitleNodeApps::kStateIdle) << count;
        // The grid has 12 slots: 15 apps show 12, 5 show 5 and 0 show none.
        const int shown = std::min(count, 12);
        EXPECT_EQ(static_cast<int>(page->GetApps().size()), shown) << count;
        // The set drops repeats, so its size equals the number shown only when no app fills two
        // slots.
        std::set<int> numbers;
        for (const auto& info : page->GetApps()) numbers.insert(info.appNumber);
        EXPECT_EQ(static_cast<int>(numbers.size()), shown) << "an app drawn twice";
        for (int slot = 0; slot < 12; ++slot) {
            const bool filled = slot < shown;
            EXPECT_EQ(page->GetIcon(slot) != nullptr, filled) << count << " slot " << slot;
        }
        // No empty slots are drawn; without apps the page says why instead.
        EXPECT_EQ(page->GetMessageKey() == nullptr, count > 0) << count;
        // Ends the round by hand so the next Start finds nothing left of this one.
        TearDown();
    }
}

TEST_F(TitleAdsTest, AppsPageFillsWhenTheListArrivesAfterItWasBuilt) {
    Start(false);
    CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
    ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
    eng::RefPtr<TitleNodeApps> page(TitleNodeApps::create());
    for (int i = 0; i < 40; ++i) page->tick(1.0f / 60);
    EXPECT_TRUE(page->GetApps().empty());
    ASSERT_NE(page->GetMessageKey(), nullptr);
    EXPECT_STREQ(page->GetMessageKey(), "appsOffline");

    // A later pass (the return to the foreground) finds the list and icons: the page shows them.
    CacheApps(4);
    // Starts another pass in the running app. The page built before it is kept, and must pick up
    // the new list within one tick.
    downloads->Init();
    ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
    page->tick(1.0f / 60);
    EXPECT_EQ(page->GetApps().size(), 4u);
    EXPECT_EQ(page->GetMessageKey(), nullptr);
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(page->GetIcon(slot), nullptr) << slot;
}

TEST_F(TitleAdsTest, FifteenAppsAreDrawnInAnOrderThatChangesBetweenBuilds) {
    CacheApps(15);
    Start(false);
    CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
    ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
    // Holds the distinct sequences of app numbers. Four identical builds would leave one entry, so
    // more than one proves the order changed.
    std::set<std::vector<int>> orders;
    for (int build = 0; build < 4; ++build) {
        eng::RefPtr<TitleNodeApps> page(TitleNodeApps::create());
        for (int i = 0; i < 40; ++i) page->tick(1.0f / 60);
        std::vector<int> order;
        for (const auto& info : page->GetApps()) order.push_back(info.appNumber);
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(TitleAdsTest, AppsPageTapOpensTheStoreAndADragToAnotherIconOpensNothing) {
    CacheApps(5);
    Start(false);
    CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
    ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
    eng::RefPtr<TitleNodeApps> page(TitleNodeApps::create());
    for (int i = 0; i < 40; ++i) page->tick(1.0f / 60);
    auto touchAt = [](eng::Vec2 ui) {
        // The new touch is handed to the autorelease pool, and the RefPtr returned keeps it alive
        // past a drain of that pool.
        auto* touch = new eng::Touch(0, ui);
        return eng::RefPtr<eng::Touch>(eng::autoreleased(touch));
    };
    // A point 20 units in from the slot's origin on both axes, which serves as a touch on that
    // slot's icon.
    auto centre = [](int slot) {
        eng::Vec2 o = TitleNodeApps::SlotOrigin(slot);
        return eng::Vec2(o.x + 20, o.y + 20);
    };
    eng::RefPtr<eng::Touch> a = touchAt(centre(0)), b = touchAt(centre(1));
    page->ToucheBegan({a.get()});
    page->ToucheEnded({b.get()});
    // Opening is delayed after a tap, so half a second is ticked before concluding that the drag
    // opened nothing.
    for (int i = 0; i < 30; ++i) page->tick(1.0f / 60);
    EXPECT_EQ(host_.Count("OpenURL"), 0u);

    page->ToucheBegan({b.get()});
    page->ToucheEnded({b.get()});
    EXPECT_EQ(host_.Count("OpenURL"), 0u) << "opened before the delay";
    for (int i = 0; i < 30; ++i) page->tick(1.0f / 60);
    // The order of apps varies, so the address comes from whichever app is in slot 1: number 203
    // gives an id of app203.
    const std::string expected =
        "OpenURL https://store.example/details?id=app" + std::to_string(page->GetApps()[1].appNumber);
    // Comparing the whole list checks both the address and that it was opened exactly once.
    EXPECT_EQ(host_.Calls("OpenURL"), std::vector<std::string>{expected});
}

TEST_F(TitleAdsTest, RecommendationWaitsForAnIconThenShowsOne) {
    Start(false);
    eng::RefPtr<RecommendLayer> none(RecommendLayer::create());
    // With no cached app there is no icon to show, so a full second of ticks must leave the layer
    // waiting.
    for (int i = 0; i < 60; ++i) none->tick(1.0f / 60);
    EXPECT_EQ(none->GetState(), RecommendLayer::kStateWaitBuild);
    TearDown();

    CacheApps(3);
    Start(false);
    CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
    ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
    eng::RefPtr<RecommendLayer> layer(RecommendLayer::create());
    for (int i = 0; i < 20; ++i) layer->tick(1.0f / 60);
    EXPECT_EQ(layer->GetState(), RecommendLayer::kStateIdle);
    ASSERT_NE(layer->GetIcon(), nullptr);
    layer->ToucheBegan({28, 28});
    layer->ToucheEnded({28, 28});
    // The tap only arms the opening; the store address reaches the host during the ticks that
    // follow.
    EXPECT_EQ(layer->GetState(), RecommendLayer::kStateWaitOpen);
    for (int i = 0; i < 20; ++i) layer->tick(1.0f / 60);
    EXPECT_EQ(host_.Calls("OpenURL"),
              std::vector<std::string>{"OpenURL https://store.example/details?id=app" +
                                       std::to_string(layer->GetAppNumber())});
}

TEST_F(TitleAdsTest, GamesSiteButtonsOpenTheirCategoryOnlyWhenReleasedOnThem) {
    Start(false);
    eng::RefPtr<TitleNodeFernwildGames> page(TitleNodeFernwildGames::create());
    auto touchAt = [](float x, float y) {
        auto* touch = new eng::Touch(0, {x, y});
        return eng::RefPtr<eng::Touch>(eng::autoreleased(touch));
    };
    // The first point lies on the button with index 1, the other is away from it.
    eng::RefPtr<eng::Touch> second = touchAt(160, 200), far = touchAt(160, 420);
    page->ToucheBegan({second.get()});
    EXPECT_EQ(page->GetPressedButton(), 1);
    page->ToucheEnded({second.get()});
    // Unlike the apps page, this one opens the address on release, with no ticks in between.
    EXPECT_EQ(host_.Calls("OpenURL"),
              std::vector<std::string>{"OpenURL " + TitleNodeFernwildGames::CategoryURL(1)});
    EXPECT_NE(TitleNodeFernwildGames::CategoryURL(1).find("/app/category/casual/"), std::string::npos);
    // Two ways to cancel a press: releasing elsewhere, and a scroll that starts while the button
    // is held. The scroll resets the pressed button to -1, so even a release on the button then
    // opens nothing.
    page->ToucheBegan({second.get()});
    page->ToucheEnded({far.get()});
    page->ToucheBegan({second.get()});
    page->ScrollStart();
    EXPECT_EQ(page->GetPressedButton(), -1);
    page->ToucheEnded({second.get()});
    EXPECT_EQ(host_.Count("OpenURL"), 1u);
}

} // namespace

namespace {
// Matches the name CacheApps writes for a named list, such as App 200 for number 200.
std::string AppNameOf(int appNumber) {
    return "App " + std::to_string(appNumber);
}
} // namespace

TEST_F(TitleAdsTest, HouseBannerShowsAnAppOfTheListAnotherAtEachRotationAndItsTapOpensTheStore) {
    CacheApps(3, true);
    Start(true);
    ASSERT_TRUE(RunUntil([&] { return ads_->GetHouseBanner() != nullptr; }, [] { Frames(1); }));
    HouseBanner* banner = ads_->GetHouseBanner();
    // Three cached apps have the numbers 200 to 202.
    EXPECT_GE(banner->GetAppNumber(), 200);
    EXPECT_LE(banner->GetAppNumber(), 202);
    EXPECT_EQ(banner->GetName(), AppNameOf(banner->GetAppNumber()));

    const int first = banner->GetAppIndex();
    Frames(60 * 16); // past one rotation
    // The banner is fetched again after the rotation instead of going through the earlier pointer.
    ASSERT_NE(ads_->GetHouseBanner(), nullptr);
    EXPECT_NE(ads_->GetHouseBanner()->GetAppIndex(), first);

    // A tap on the banner opens that app's store page, not our apps view; a drag off it opens nothing.
    const int number = ads_->GetHouseBanner()->GetAppNumber();
    ads_->ToucheBegan({160, 470});
    ads_->ToucheEnded({160, 200});
    EXPECT_EQ(host_.Count("OpenURL"), 0u);
    // The release point differs from the press but is still on the banner, so this counts as a
    // tap.
    ads_->ToucheBegan({160, 470});
    ads_->ToucheEnded({300, 440});
    EXPECT_EQ(
        host_.Calls("OpenURL"),
        std::vector<std::string>{"OpenURL https://store.example/details?id=app" + std::to_string(number)});
    EXPECT_EQ(host_.Count("ShowMyAppWebView"), 0u);

    ads_->SetShowAd(false);
    EXPECT_EQ(ads_->GetHouseBanner(), nullptr);
}

TEST_F(TitleAdsTest, NoHouseBannerOfflineWithoutAppsOrWhereTheHostDrawsItsOwn) {
    struct Case {
        const char* what;
        bool online;
        int apps;
        bool hostDraws;
    };
    // Each case breaks just one condition and keeps the other two, so a banner that appears points
    // to the condition being ignored.
    for (const Case& c : {Case{"offline", false, 3, false}, Case{"no apps", true, 0, false},
                          Case{"host banner", true, 3, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        fs::remove_all(caches_.path());
        fs::create_directories(caches_.path());
        CacheApps(c.apps, true);
        // Set before Start, so the host gives this answer from launch on.
        host_.drawsBanner = c.hostDraws;
        Start(c.online);
        CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
        ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
        // A further second of frames gives a banner time to appear before its absence is checked.
        Frames(60);
        EXPECT_EQ(ads_->GetHouseBanner(), nullptr);
    }
}

TEST_F(TitleAdsTest, AppNamesComeFromTheListInTheLanguageAndOlderListsLoadUnnamed) {
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "named list" : "older list");
        TearDown();
        fs::remove_all(caches_.path());
        fs::create_directories(caches_.path());
        CacheApps(5, named);
        Start(false);
        CAppInfoDownloadManager* downloads = app_->GetAppInfoDownloadManager();
        ASSERT_TRUE(RunUntil([&] { return downloads->IsStateIdle(); }, [] { Frames(1); }));
        ASSERT_EQ(downloads->GetAppInfoCount(), 5);
        // Entry 0 is app 200 because the manager keeps the list's order; the second argument picks
        // the Japanese name.
        EXPECT_EQ(downloads->GetAppName(0, false), named ? "App 200" : "");
        EXPECT_EQ(downloads->GetAppName(0, true), named ? "アプリ200" : "");
        // Index 5 is one past the last of five entries and must give an empty name.
        EXPECT_EQ(downloads->GetAppName(5, false), "");

        eng::RefPtr<TitleNodeApps> page(TitleNodeApps::create());
        for (int i = 0; i < 40; ++i) page->tick(1.0f / 60);
        ASSERT_EQ(page->GetApps().size(), 5u);
        for (int slot = 0; slot < 5; ++slot) {
            eng::LabelTTF* name = page->GetName(slot);
            if (!named) {
                // Without names in the list a slot has no label at all, not an empty one.
                EXPECT_EQ(name, nullptr);
                continue;
            }
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->getString(), AppNameOf(page->GetApps()[static_cast<size_t>(slot)].appNumber));
            // Under its own icon, inside the slot's width.
            // Under its own icon (top-left anchored), centred on it, inside the slot's width.
            eng::Sprite* icon = page->GetIcon(slot);
            const eng::Vec2 top = name->getPosition(); // the name's top centre
            const eng::Size iconSize = icon->getContentSize();
            // Heights grow upward, so the icon's bottom is its top minus its height: an icon at
            // 300 that is 40 high needs the name's top at 260 or lower.
            EXPECT_LE(top.y, icon->getPosition().y - iconSize.height);
            // The icon's position is its left edge, so half its width is added to reach the
            // centre: left 20 and width 40 give 40, within half a unit.
            EXPECT_NEAR(top.x, icon->getPosition().x + iconSize.width / 2, 0.5f);
            EXPECT_LE(name->getContentSize().width, 76.0f);
        }
    }
}
