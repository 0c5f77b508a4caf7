// The mediation manager fed with settings files written by plistlib: the order of the networks, the
// entries it skips, duplicate indices, the weighted pop-up choice, the titleAdType rule, the ad
// switches of the settings store and files that are missing or not property lists.
#include "AdsTestSupport.h"

#include "ads/AdMediationManager.h"
#include "engine/core/Random.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

namespace {

using namespace ads_test;

// The build supplies MG_SOURCE_DIR, so the fixtures are read from the source tree, not from the
// working directory.
const std::string kFixtures = std::string(MG_SOURCE_DIR) + "/tests/unit/ads/fixtures/";

class MediationTest : public testing::Test {
protected:
    // Init runs before any settings file is in place. A test copies its fixture afterwards and the
    // file is read on later ticks, so UseFixture has to come before the first Tick.
    void SetUp() override {
        context_ = std::make_unique<FakeAdContext>(save_.path());
        context_->caches = caches_.path();
        manager_ = std::make_unique<AdMediationManager>(context_.get());
        manager_->Init();
    }
    // The manager holds a raw pointer to the context, so it goes first. Both resets accept null,
    // which lets a test call this by hand and the framework call it again.
    void TearDown() override {
        manager_.reset();
        context_.reset();
    }
    // The target name is the text FakeAnswers gives for AdMediationFileName. copy_file throws when
    // the target exists, so a second fixture in one test needs the first removed. An empty name
    // leaves the cache without a file.
    void UseFixture(const std::string& name) {
        if (!name.empty()) fs::copy_file(kFixtures + name, caches_.path() + "/marrowgate_ad_en.plist");
    }
    void Tick(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) manager_->tick(dt);
    }

    // The folders belong to the test object, not to SetUp, so saved settings survive a TearDown
    // and SetUp inside one test.
    TempDir save_{"save"}, caches_{"caches"};
    std::unique_ptr<FakeAdContext> context_;
    std::unique_ptr<AdMediationManager> manager_;
};

TEST_F(MediationTest, NetworksFromTheFileInIndexOrderSkippingAndFirstOfDuplicates) {
    struct Case {
        const char* fixture;
        std::vector<std::string> networks;
    };
    const Case cases[] = {
        {"order.plist", {"netA", "netB", "netC"}},    {"skip.plist", {"plain", "on"}},
        {"duplicates.plist", {"zero", "first"}},      {"empty_root.plist", {"performEventAdMob"}},
        {"not_a_plist.plist", {"performEventAdMob"}}, {"", {"performEventAdMob"}},
    };
    // Each case gets a new manager and an emptied cache, so neither an earlier list nor an earlier
    // SelectViewAd call can satisfy the checks.
    for (const Case& c : cases) {
        TearDown();
        fs::remove_all(caches_.path());
        fs::create_directories(caches_.path());
        SetUp();
        UseFixture(c.fixture);
        Tick(3); // offline: load the cached file, select, idle
        EXPECT_EQ(manager_->GetNetworks(), c.networks) << c.fixture;
        EXPECT_EQ(manager_->GetState(), AdMediationManager::kStateIdle) << c.fixture;
        EXPECT_EQ(context_->Calls("SelectViewAd"),
                  std::vector<std::string>{"SelectViewAd " + c.networks.front()})
            << c.fixture;
    }
}

// The first three ticks select netA. Three rotations then lead to netB, netC and past the end, and
// the extra tick gives the wrap time to select netA again.
TEST_F(MediationTest, RotationWalksTheNetworksAndStartsAgainWithoutPause) {
    UseFixture("order.plist");
    Tick(3);
    for (int i = 0; i < 3; ++i) {
        manager_->RotateAd();
        Tick(1);
    }
    Tick(1);
    EXPECT_EQ(context_->Calls("SelectViewAd"),
              (std::vector<std::string>{"SelectViewAd netA", "SelectViewAd netB", "SelectViewAd netC",
                                        "SelectViewAd netA"}));
    EXPECT_EQ(manager_->GetRetryWait(), 0);
}

// With nothing to select the manager stays in kStateSelectAd. The pause is 5 s: four ticks of 1 s
// leave 1 s, the fifth uses it up and the sixth starts a full pause, hence the exact 5 at the end.
TEST_F(MediationTest, AllNetworksDisabledNamesNoneAndPausesBetweenEmptyCycles) {
    UseFixture("all_disabled.plist");
    Tick(3);
    EXPECT_TRUE(manager_->GetNetworks().empty());
    EXPECT_EQ(manager_->GetState(), AdMediationManager::kStateSelectAd);
    EXPECT_FLOAT_EQ(manager_->GetRetryWait(), 5.0f);
    Tick(4, 1.0f);
    EXPECT_GT(manager_->GetRetryWait(), 0);
    Tick(2, 1.0f); // the pause runs out, the next empty cycle starts another
    EXPECT_FLOAT_EQ(manager_->GetRetryWait(), 5.0f);
    EXPECT_EQ(context_->Count("SelectViewAd"), 0u);
}

// A type is repeated in the list according to its rate, so an even draw from {5, 5, 5, 9} gives 5
// three times in four. That is about 3000 of 4000 draws, and the bounds allow 200 either way. The
// fixed seed makes the result repeatable.
TEST_F(MediationTest, PopupTypesAreWeightedByRate) {
    UseFixture("popup.plist");
    Tick(3);
    EXPECT_EQ(manager_->GetPopupTypes(), (std::vector<int>{5, 5, 5, 9}));
    EXPECT_EQ(manager_->GetPopupChance(), 40);
    EXPECT_TRUE(manager_->IsRotateRandom());
    eng::SeedRandom(11);
    int fives = 0, nines = 0;
    for (int i = 0; i < 4000; ++i) {
        const int type = manager_->GetRandomPopupAdType();
        fives += type == 5;
        nines += type == 9;
    }
    EXPECT_EQ(fives + nines, 4000);
    EXPECT_GT(fives, 2800);
    EXPECT_LT(fives, 3200);
}

TEST_F(MediationTest, PopupRotationWrapsAndShowsOnTheNextTick) {
    UseFixture("popup.plist");
    Tick(3);
    eng::SeedRandom(3);
    // A random draw also moves the current pop-up entry. Drawing until 9 comes up parks it on the
    // last of the four entries, so the next rotation has to wrap to the first, a 5.
    while (manager_->GetRandomPopupAdType() != 9) {
    }
    manager_->RotateAdPopup(); // past the last entry: back to the first
    EXPECT_EQ(context_->Count("ShowPopupAdView"), 0u);
    Tick(1);
    EXPECT_EQ(context_->Calls("ShowPopupAdView"), std::vector<std::string>{"ShowPopupAdView 5"});
    // A rotation asks for one pop-up only; a further tick must not show it again.
    Tick(1);
    EXPECT_EQ(context_->Count("ShowPopupAdView"), 1u);
}

TEST_F(MediationTest, NoPopupTypesGiveMinusOne) {
    UseFixture("order.plist");
    Tick(3);
    EXPECT_EQ(manager_->GetRandomPopupAdType(), -1);
}

// The order of the cases matters: one manager serves all three, and order.plist has no such key,
// so its 2 is left over from title2.plist. ResetRollover makes the manager load the file again.
TEST_F(MediationTest, TitleAdTypeOneNeedsIconAds) {
    struct Case {
        const char* fixture;
        int titleAdType;
    };
    // Icon ads are never available here, so 1 becomes 0; other values stay; a file without the key
    // keeps what the manager has.
    for (const Case& c : {Case{"title1.plist", 0}, Case{"title2.plist", 2}, Case{"order.plist", 2}}) {
        fs::remove(caches_.path() + "/marrowgate_ad_en.plist");
        UseFixture(c.fixture);
        manager_->ResetRollover();
        Tick(3);
        EXPECT_EQ(manager_->GetTitleAdType(), c.titleAdType) << c.fixture;
    }
}

TEST_F(MediationTest, ChangedSwitchesAreSavedAndUnchangedOnesAreNot) {
    // The store file does not exist until something saves, so its presence shows whether a save
    // took place.
    const std::string store = save_.path() + "/" + eng::UserDefault::kFileName;
    UseFixture("switches_default.plist");
    Tick(3);
    EXPECT_FALSE(fs::exists(store)) << "an unchanged file saved the settings";

    fs::remove(caches_.path() + "/marrowgate_ad_en.plist");
    UseFixture("switches.plist");
    manager_->ResetRollover();
    Tick(3);
    CSettings* settings = context_->Settings();
    EXPECT_FALSE(settings->enableGameFeat);
    EXPECT_FALSE(settings->enableIMobileIconAd);
    EXPECT_TRUE(settings->enablePopupAd);
    EXPECT_EQ(settings->timeAdRefreshTime, 45);
    ASSERT_TRUE(fs::exists(store));
    // A second store reads the folder afresh, which proves the switch reached the disk and not
    // just the object in memory.
    CSettings reloaded(save_.path());
    reloaded.Load();
    EXPECT_TRUE(reloaded.enablePopupAd);
}

// With a single network, rotating from entry 0 gives 1, which is past the end. The next tick
// therefore begins a new cycle, and that costs the 5 s pause.
TEST_F(MediationTest, OfflineStartSendsNoRequestAndRotateRandomFallsBackToRotate) {
    Tick(1);
    EXPECT_EQ(manager_->GetState(), AdMediationManager::kStateLoadSetting);
    Tick(2);
    EXPECT_EQ(context_->Calls("SelectViewAd"), std::vector<std::string>{"SelectViewAd performEventAdMob"});
    manager_->RotateAdRandom(true); // no random candidates: an ordinary rotation
    EXPECT_EQ(manager_->GetCurrent(), 1);
    Tick(1);
    EXPECT_FLOAT_EQ(manager_->GetRetryWait(), 5.0f); // one network: pause before the next cycle
}

} // namespace
