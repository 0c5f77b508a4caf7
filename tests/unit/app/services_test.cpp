/*
 * Tests the application shell's sound gates, ads, texts, hit testing, avatar and distance
 * geometry, and score routing. Calls on the services object end up either in the recording host's
 * log or in the recording audio engine's event list, and the tests count entries there. Both
 * recorders are installed process-wide in SetUp and taken out in TearDown. Geometry and score
 * routing are static or free functions, so those tests need no fixture. Most rules are laid out as
 * tables, one row per case, with the boundary values side by side.
 */
#include "AppTestSupport.h"
#include "app/AdRotation.h"
#include "app/ScoreReport.h"
#include "app/SpriteUnRetina.h"
#include "composition/GameApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Texture2D.h"
#include <gtest/gtest.h>

namespace {

// GoogleTest constructs the members before SetUp and destroys them after TearDown, so the services
// object is both built and destroyed while no host bridge from this fixture is installed.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHostBridge(&host);
        auto recorder = std::make_unique<eng::RecordingAudioEngine>();
        // The plain pointer is taken before ownership moves to the engine slot, as the unique_ptr
        // is empty afterwards. It is good until TearDown puts another engine in that slot.
        audio = recorder.get();
        eng::SetAudioEngine(std::move(recorder));
    }
    void TearDown() override {
        SetHostBridge(nullptr);
        // A fresh recorder goes in, so later code still finds an engine and not one holding this
        // test's events.
        eng::SetAudioEngine(std::make_unique<eng::RecordingAudioEngine>());
    }
    // Counts over the whole test, since the event list is not cleared here; a caller that wants
    // one step's effect compares with a count taken before it.
    size_t MusicEvents(eng::RecordingAudioEngine::Event::Kind kind) const {
        size_t n = 0;
        for (const auto& e : audio->events()) n += e.kind == kind;
        return n;
    }
    RecordingHost host;
    eng::RecordingAudioEngine* audio = nullptr;
    TestServices services;
};

eng::RefPtr<eng::Texture2D> BlankTexture(int w, int h) {
    eng::RefPtr<eng::Texture2D> t = eng::autoreleased(new eng::Texture2D());
    // Four bytes per pixel, all zero. Widening w first makes the multiplication run in size_t
    // instead of int.
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0);
    t->initWithData(pixels.data(), w, h, eng::Size(float(w), float(h)));
    return t;
}

} // namespace

TEST_F(ServicesTest, SoundObeysTheSwitchesAndTheHost) {
    using Kind = eng::RecordingAudioEngine::Event::Kind;
    CSettings& s = *services.GetSetting();

    services.PlayEffectAsync("se01");
    // The shell adds the ".ogg" ending and passes loop as 0, meaning the effect is not looped.
    EXPECT_EQ(host.Count("PlayEffectAsync 0 se01.ogg"), 1u);
    // PlayEffect returns a sound id, and 0 means that nothing was started.
    EXPECT_GT(services.PlayEffect("se01"), 0u);

    s.settingSound = false;
    services.PlayEffectAsync("se01");
    EXPECT_EQ(services.PlayEffect("se01"), 0u);
    // The log is not cleared in this test, so the 1 is the entry from the first call.
    EXPECT_EQ(host.Count("PlayEffectAsync"), 1u) << "a switched-off effect never reaches the host";

    s.settingSound = true;
    host.soundAllowed = false;
    services.PlayEffectAsync("se01");
    EXPECT_EQ(host.Count("PlayEffectAsync"), 1u);
    // Permission is given back before the music checks, so the silence below is due to the empty
    // name or the music switch and not to the host.
    host.soundAllowed = true;

    services.PlayBackgroundMusic("");
    EXPECT_EQ(MusicEvents(Kind::PlayMusic), 0u) << "an empty name plays nothing";
    s.settingMusic = false;
    services.PlayBackgroundMusic("bgm1");
    services.PlayBackgroundMusicAsync("bgm1");
    EXPECT_EQ(MusicEvents(Kind::PlayMusic), 0u);
    EXPECT_EQ(host.Count("PlayBackgroundMusicAsync"), 0u);

    s.settingMusic = true;
    services.PlayBackgroundMusic("bgm1");
    EXPECT_EQ(MusicEvents(Kind::PlayMusic), 1u);
    // True pauses and false resumes. The resume looks at the music switch at that moment, so
    // turning the switch on and asking again does resume.
    services.PauseBackgroundMusic(true);
    s.settingMusic = false;
    services.PauseBackgroundMusic(false);
    EXPECT_EQ(MusicEvents(Kind::ResumeMusic), 0u) << "music switched off does not resume";
    s.settingMusic = true;
    services.PauseBackgroundMusic(false);
    EXPECT_EQ(MusicEvents(Kind::ResumeMusic), 1u);
}

// Each way of starting a sound, under each of the three gates: the effect switch, the music switch and
// the host's permission. Only the sound's own switch and the host count.
TEST_F(ServicesTest, SoundGatesTable) {
    using Kind = eng::RecordingAudioEngine::Event::Kind;
    enum class Start { EffectThroughHost, EffectInEngine, MusicThroughHost, MusicInEngine };
    struct Case {
        Start start;
        bool sound, music, hostAllows;
        bool plays;
    };
    // clang-format off
    const Case cases[] = {
        {Start::EffectThroughHost, true,  true,  true,  true},
        {Start::EffectThroughHost, false, true,  true,  false},
        {Start::EffectThroughHost, true,  false, true,  true},  // the music switch is not the effects'
        {Start::EffectThroughHost, true,  true,  false, false},
        {Start::EffectInEngine,    true,  false, true,  true},
        {Start::EffectInEngine,    false, true,  true,  false},
        {Start::EffectInEngine,    true,  true,  false, false},
        {Start::MusicThroughHost,  false, true,  true,  true},  // nor the effects' switch the music's
        {Start::MusicThroughHost,  true,  false, true,  false},
        {Start::MusicThroughHost,  true,  true,  false, false},
        {Start::MusicInEngine,     false, true,  true,  true},
        {Start::MusicInEngine,     true,  false, true,  false},
        {Start::MusicInEngine,     true,  true,  false, false},
    };
    // clang-format on
    CSettings& s = *services.GetSetting();
    for (const Case& c : cases) {
        // The host's log is emptied for each row, which lets the host cases expect exactly 1. The
        // audio events carry on from row to row, so music in the engine is measured against the
        // count taken here.
        host.calls.clear();
        const size_t musicBefore = MusicEvents(Kind::PlayMusic);
        s.settingSound = c.sound;
        s.settingMusic = c.music;
        host.soundAllowed = c.hostAllows;
        bool played = false;
        switch (c.start) {
        case Start::EffectThroughHost:
            services.PlayEffectAsync("se01");
            played = host.Count("PlayEffectAsync 0 se01.ogg") == 1;
            break;
        case Start::EffectInEngine:
            played = services.PlayEffect("se01") != 0;
            break;
        case Start::MusicThroughHost:
            services.PlayBackgroundMusicAsync("bgm1");
            played = host.Count("PlayBackgroundMusicAsync") == 1;
            break;
        case Start::MusicInEngine:
            services.PlayBackgroundMusic("bgm1");
            played = MusicEvents(Kind::PlayMusic) == musicBefore + 1;
            break;
        }
        // The enum class has no stream output of its own, so the start is printed as its number: 0
        // for EffectThroughHost up to 3 for MusicInEngine.
        EXPECT_EQ(played, c.plays) << "start " << int(c.start) << " sound " << c.sound << " music " << c.music
                                   << " host " << c.hostAllows;
    }
}

// A pop-up ad needs its setting; a negative type asks the ad rotation for one.
TEST_F(ServicesTest, PopupAdChoiceTable) {
    class FixedRotation : public AdRotation {
    public:
        // No row of the table asks for type 7, so a 7 in the log can have come only from the
        // rotation.
        int GetRandomPopupAdType() override { return 7; }
        void RotateAd() override {}
        void ResetRollover() override {}
        void RotateAdRandom(bool) override {}
        void RotateAdPopup() override {}
    };
    struct Case {
        bool enabled;
        int type;
        bool withRotation;
        const char* shown; // the host's call, or nullptr for none
    };
    // Type 0 is a real type and is passed on; the rotation steps in only below zero, so -1 and -5
    // both become 7. With no rotation set, the negative type goes to the host unchanged.
    const Case cases[] = {
        {false, 3, true, nullptr},
        {false, -1, true, nullptr},
        {true, 3, true, "ShowPopupAdView 3"},
        {true, 0, true, "ShowPopupAdView 0"},
        {true, -1, true, "ShowPopupAdView 7"},
        {true, -5, true, "ShowPopupAdView 7"},
        {true, -1, false, "ShowPopupAdView -1"},
    };
    FixedRotation rotation;
    for (const Case& c : cases) {
        host.calls.clear();
        services.GetSetting()->enablePopupAd = c.enabled;
        // The rotation is set again for every row, because the last row needs it absent.
        services.UseAdRotation(c.withRotation ? &rotation : nullptr);
        services.ShowPopupAdView(c.type);
        // A shown ad is compared with the whole log, which also rules out a second call. Otherwise
        // only pop-up entries are ruled out.
        if (c.shown)
            EXPECT_EQ(host.calls, std::vector<std::string>{c.shown}) << c.type;
        else
            EXPECT_EQ(host.Count("ShowPopupAdView"), 0u) << c.type;
    }
}

TEST_F(ServicesTest, PopupAdNeedsItsSettingAndBannerNeedsTheNetwork) {
    // The settings come from an empty directory, and there pop-up ads start switched off.
    services.ShowPopupAdView(3);
    EXPECT_EQ(host.Count("ShowPopupAdView"), 0u);
    services.GetSetting()->enablePopupAd = true;
    services.ShowPopupAdView(3);
    EXPECT_EQ(host.Count("ShowPopupAdView 3"), 1u);

    host.online = false;
    // Offline, showing the banner reports false and never asks the host, while hiding still works
    // and reports true.
    EXPECT_FALSE(services.ShowAdView(true, 0));
    EXPECT_TRUE(services.ShowAdView(false, 0));
    EXPECT_EQ(host.calls.back(), "hideAdBanner");
    EXPECT_EQ(host.Count("showAdBanner"), 0u);
}

TEST_F(ServicesTest, StringsUseTheSettingsLanguageAndTheHostsOwn) {
    // GetString passes this language code on to the host; GetStringNative passes -1, which leaves
    // the choice of language to the host.
    services.GetSetting()->langCode = 0;
    std::string out;
    services.GetString("ButtonTitleTweet", out);
    services.GetStringNative("AppNo", out);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"LocalizedString ButtonTitleTweet 0", "LocalizedString AppNo -1"}));
    // Until here the table was empty and both lookups came back without a text. GetAppNo turns the
    // text "17" into a number.
    host.texts["AppNo"] = "17";
    EXPECT_EQ(services.GetAppNo(), 17);
}

TEST_F(ServicesTest, IsHitUsesTheSpriteRectangleWithEdgesAndTolerance) {
    auto atlas = BlankTexture(64, 64);
    eng::RefPtr<SpriteUnRetina> sprite = SpriteUnRetina::createWithTexture(atlas, {8, 28, 16, 20});
    ASSERT_TRUE(sprite);
    sprite->setScale(2);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(100, 100);
    EXPECT_EQ(sprite->getScale(), 2);
    // The 16 by 20 cut at scale 2 is 32 by 40. With the anchor in the middle, the corner lies half
    // of that before (100, 100): 100 - 16 = 84 and 100 - 20 = 80.
    EXPECT_EQ(services.GetSpriteRect(sprite, false), eng::Rect(84, 80, 32, 40));

    struct Case {
        eng::Vec2 point;
        eng::Rect tolerance;
        bool hit;
    };
    // The rectangle runs from 84 to 116 and from 80 to 120, and points on the edges count as hits.
    // A tolerance is added to origin and size, so {-4, -4, 8, 8} widens it by 4 on each side, to
    // 80..120 and 76..124: x 120 hits and 121 misses.
    const Case cases[] = {
        {{84, 80}, {}, true},
        {{116, 120}, {}, true},
        {{117, 100}, {}, false},
        {{100, 79.5f}, {}, false},
        {{120, 100}, {-4, -4, 8, 8}, true},
        {{121, 100}, {-4, -4, 8, 8}, false},
        {{80, 76}, {-4, -4, 8, 8}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services.IsHit(sprite, c.point, c.tolerance), c.hit) << c.point.x << "," << c.point.y;
    // A null sprite is allowed and is never hit.
    EXPECT_FALSE(services.IsHit(nullptr, {0, 0}));

    // A top-left anchor puts the rectangle at the position itself; UI conversion flips y.
    sprite->setAnchorPoint({0, 0});
    // Only y changes in the conversion: 100 becomes 380, the two adding up to 480. The size stays
    // 32 by 40.
    EXPECT_EQ(services.GetSpriteRect(sprite, true), eng::Rect(100, 380, 32, 40));
}

TEST(ServicesGeometry, AvatarRectangles) {
    // Types 0 to 104 lie in blocks of 35, each 5 columns by 7 rows with a step of 18. Type 34 is
    // column 4, row 6 of the first block: x = 1 + 4 * 18 = 73, y = 18 + 6 * 18 = 126. Type 35
    // starts the next block, 90 further right. Numbers outside the range, such as -1 and 105,
    // share one fallback rectangle.
    const std::pair<int, eng::Rect> cases[] = {
        {0, {1, 18, 16, 16}},      {4, {73, 18, 16, 16}},  {5, {1, 36, 16, 16}},
        {34, {73, 126, 16, 16}},   {35, {91, 18, 16, 16}}, {70, {181, 18, 16, 16}},
        {104, {253, 126, 16, 16}}, {105, {73, 1, 16, 16}}, {-1, {73, 1, 16, 16}},
    };
    for (const auto& [type, rect] : cases) {
        eng::Rect out;
        GameAppBase::GetAvatarRect(type, out);
        EXPECT_EQ(out, rect) << "type " << type;
    }
    // 3.9 and 4.9 are cut to 3 and 4, which gives exactly 5; untruncated the distance would be
    // about 6.26.
    EXPECT_EQ(GameAppBase::GetDistance({3.9f, 4.9f}, {0, 0}), 5.0f) << "differences truncated first";
}

TEST(ScoreReport, RangesDecideWhereTheScoreGoes) {
    struct Case {
        bool disabled;
        int best, first, coins;
        bool server, leaderboard;
    };
    // A best score goes to the server when it is 0 or from 12001 to 9999998; 1, 12000 and negative
    // scores stay behind. The first score must lie in 0..9999998 and the coins in 0..9999999, or
    // nothing is sent. The leaderboard takes 18000 but not 12001. The disabled flag overrides an
    // otherwise good score.
    const Case cases[] = {
        {false, 12000, 0, 0, false, false},
        {false, 12001, 0, 0, true, false},
        {false, 18000, 0, 0, true, true},
        {false, 0, 0, 0, true, false},
        {false, 1, 0, 0, false, false},
        {false, -5, 0, 0, false, false},
        {false, 9999998, 9999998, 9999999, true, true},
        {false, 9999999, 0, 0, false, false},
        {false, 0, -1, 0, false, false},
        {false, 0, 9999999, 0, false, false},
        {false, 0, 0, -1, false, false},
        {false, 0, 0, 10000000, false, false},
        {true, 18000, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        auto route = RouteScore(c.disabled, c.best, c.first, c.coins);
        EXPECT_EQ(route.toServer, c.server) << c.best << " " << c.first << " " << c.coins;
        EXPECT_EQ(route.toLeaderboard, c.leaderboard) << c.best;
    }
}
