// The desktop's input mapping: window points to UI points, mouse and pinned fingers, keys as tilt.
#include "desktop/WindowPrefs.h"
#include "front/DesktopTouches.h"
#include "front/HeadlessRunner.h"
#include "front/ScriptRunner.h"
#include "front/TiltInput.h"
#include "front/ViewMapping.h"
#include "front/touch_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

using front::TiltInput;
using front::TouchPhase;

namespace {

TEST(ViewMapping, WholeScalesWithLetterboxAndShrinkBelowOne) {
    front::ViewMapping m;
    m.setSizes(1000, 1000, 1000, 1000); // fits 2x (640 x 960), borders left and right
    EXPECT_EQ(m.screenInOutput(), eng::Rect(180, 20, 640, 960));
    bool inside = false;
    EXPECT_EQ(m.windowToUi(180, 20, &inside), eng::Vec2(0, 0));
    EXPECT_TRUE(inside);
    EXPECT_EQ(m.windowToUi(500, 500), eng::Vec2(160, 240));
    EXPECT_EQ(m.windowToUi(100, 500, &inside), eng::Vec2(0, 240)); // on the border: clamped
    EXPECT_FALSE(inside);

    m.setSizes(160, 240, 160, 240); // smaller than the design screen: shrinks
    EXPECT_EQ(m.screenInOutput(), eng::Rect(0, 0, 160, 240));
    EXPECT_EQ(m.windowToUi(80, 120), eng::Vec2(160, 240));

    m.setSizes(500, 500, 1000, 1000); // high-density output: window points are half the pixels
    EXPECT_EQ(m.windowToUi(250, 250), eng::Vec2(160, 240));
    const eng::Rect field = m.uiToWindow(eng::Rect(0, 0, 320, 480));
    EXPECT_EQ(field, eng::Rect(90, 10, 320, 480));
}

struct Recorded {
    TouchLog sink;
    std::vector<std::string>& log = sink.lines;
    front::DesktopTouches touches{[this](TouchPhase p, int id, const eng::Vec2& ui) { sink(p, id, ui); }};
};

TEST(DesktopTouches, PinnedFingersAndTheMouseHoldSeveralTouchesWithDistinctIds) {
    Recorded r;
    r.touches.rightClick({50, 50});  // pins finger 1
    r.touches.rightClick({200, 50}); // pins finger 2
    r.touches.mouseDown({100, 100}); // touch 0
    r.touches.mouseMove({110, 100});
    r.touches.fingerDown(777, {10, 10}); // a real finger takes the next free id
    r.touches.rightClick({52, 48});      // near pin 1: lifts it
    r.touches.rightClick({60, 60});      // far enough from everything: a new pin reuses id 1
    r.touches.mouseUp({110, 100});
    EXPECT_EQ(r.log, (std::vector<std::string>{"began 1@50,50", "began 2@200,50", "began 0@100,100",
                                               "moved 0@110,100", "began 3@10,10", "ended 1@50,50",
                                               "began 1@60,60", "ended 0@110,100"}));
    EXPECT_EQ(r.touches.pinnedPoints().size(), 2u);
    r.log.clear();
    r.touches.releaseAll();
    EXPECT_EQ(r.log.size(), 3u); // both pins and the finger
    EXPECT_TRUE(r.touches.pinnedPoints().empty());
}

TEST(DesktopTouches, UnpairedEventsAreDropped) {
    Recorded r;
    r.touches.mouseMove({1, 1});
    r.touches.mouseUp({1, 1});
    r.touches.fingerMove(5, {1, 1});
    r.touches.fingerUp(5, {1, 1});
    EXPECT_TRUE(r.log.empty());
}

TEST(TiltInput, UprightWithNoKeyAndTheAxisConvention) {
    TiltInput tilt;
    eng::Acceleration s = tilt.sample(1.0 / 60);
    EXPECT_DOUBLE_EQ(s.x, 0);
    EXPECT_DOUBLE_EQ(s.y, -1);
    EXPECT_DOUBLE_EQ(s.z, 0);

    tilt.setKey(TiltInput::Key::Right, true);
    for (int i = 0; i < 60; ++i) s = tilt.sample(1.0 / 60);
    EXPECT_NEAR(s.x, 1, 1e-9); // right edge down, fully
    EXPECT_NEAR(s.y, 0, 1e-9);
    tilt.setKey(TiltInput::Key::Right, false);

    tilt.setKey(TiltInput::Key::Up, true); // top edge away: toward lying face up
    for (int i = 0; i < 60; ++i) s = tilt.sample(1.0 / 60);
    EXPECT_NEAR(s.z, -1, 1e-9);
    tilt.setKey(TiltInput::Key::Up, false);

    tilt.setKey(TiltInput::Key::UpsideDown, true);
    s = tilt.sample(1.0 / 60);
    EXPECT_DOUBLE_EQ(s.y, 1);
    tilt.setKey(TiltInput::Key::UpsideDown, false);
    s = tilt.sample(1.0 / 60);
    EXPECT_DOUBLE_EQ(s.y, -1);
}

TEST(TiltInput, LeftAndRightTipThePhoneLyingFlatToo) {
    using Key = TiltInput::Key;
    TiltInput tilt;
    eng::Acceleration s;
    tilt.setKey(Key::Up, true);
    for (int i = 0; i < 60; ++i) s = tilt.sample(1.0 / 60);
    tilt.setKey(Key::Right, true);
    s = tilt.sample(1.0 / 60);
    EXPECT_GT(s.x, 0.05); // one frame of tipping shows at once
    EXPECT_NEAR(s.y, 0, 1e-9);
    EXPECT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 1, 1e-9);
    for (int i = 0; i < 60; ++i) s = tilt.sample(1.0 / 60);
    EXPECT_NEAR(s.x, 1, 1e-9); // standing on its right edge
    EXPECT_NEAR(s.z, 0, 1e-9);
}

TEST(TiltInput, KeysTipGraduallyAndTheStickDirectly) {
    TiltInput tilt;
    tilt.setKey(TiltInput::Key::Left, true);
    const eng::Acceleration first = tilt.sample(1.0 / 60);
    EXPECT_LT(first.x, 0);
    EXPECT_GT(first.x, -0.1);
    tilt.setKey(TiltInput::Key::Left, false);
    tilt.setStick(0.5f, 0);
    const eng::Acceleration stick = tilt.sample(1.0 / 60);
    EXPECT_NEAR(stick.x, std::sin(M_PI / 4), 1e-6);
    tilt.setStick(0.05f, 0); // inside the dead zone
    EXPECT_DOUBLE_EQ(tilt.sample(1.0 / 60).x, 0);
}

TEST(TiltInput, UpsideDownCombinesWithLeftAndRightOnly) {
    using Key = TiltInput::Key;
    const double half = std::sin(M_PI / 4);
    struct Case {
        const char* name;
        std::vector<Key> keys; // pressed in this order
        double x, y, z;        // after a second held
    };
    const Case cases[] = {
        {"U alone", {Key::UpsideDown}, 0, 1, 0},
        {"U then Left", {Key::UpsideDown, Key::Left}, -half, half, 0},
        {"U then Right", {Key::UpsideDown, Key::Right}, half, half, 0},
        {"Right tipped fully, then U", {Key::Right, Key::UpsideDown}, half, half, 0},
        {"Left and Right cancel", {Key::UpsideDown, Key::Left, Key::Right}, 0, 1, 0},
        {"Up is ignored", {Key::UpsideDown, Key::Up}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiltInput tilt;
        eng::Acceleration s;
        for (Key k : c.keys) {
            tilt.setKey(k, true);
            for (int i = 0; i < 60; ++i) s = tilt.sample(1.0 / 60);
        }
        EXPECT_NEAR(s.x, c.x, 1e-9);
        EXPECT_NEAR(s.y, c.y, 1e-9);
        EXPECT_NEAR(s.z, c.z, 1e-9);
    }

    // Tipped while turned over, then let go of U: upright again, still tipped the same way.
    TiltInput tilt;
    tilt.setKey(Key::UpsideDown, true);
    tilt.setKey(Key::Left, true);
    const eng::Acceleration first = tilt.sample(1.0 / 60);
    EXPECT_LT(first.x, 0); // gradually, like the upright tip
    EXPECT_GT(first.x, -0.1);
    EXPECT_GT(first.y, 0.99);
    for (int i = 0; i < 60; ++i) tilt.sample(1.0 / 60);
    tilt.setKey(Key::UpsideDown, false);
    const eng::Acceleration released = tilt.sample(1.0 / 60);
    EXPECT_LT(released.x, -half);
    EXPECT_LT(released.y, 0);
}

TEST(TiltInput, AShakeAlternatesForAtLeastItsMinimumFrames) {
    TiltInput tilt;
    tilt.setKey(TiltInput::Key::Shake, true);
    tilt.setKey(TiltInput::Key::Shake, false); // a short press
    for (int i = 0; i < TiltInput::kMinShakeFrames; ++i)
        EXPECT_DOUBLE_EQ(tilt.sample(1.0 / 60).y, i % 2 ? -1 : 1);
    EXPECT_DOUBLE_EQ(tilt.sample(1.0 / 60).y, -1); // upright again
    tilt.setControllerShake(true);
    EXPECT_DOUBLE_EQ(tilt.sample(1.0 / 60).y, 1);
}

TEST(WindowPrefs, FullscreenIsRemembered) {
    const std::string dir = front::MakeTemporaryDirectory("unit-desktop-prefs");
    ASSERT_FALSE(dir.empty());
    desktop::WindowPrefs missing(dir + "/none/x.txt");
    missing.load();
    EXPECT_FALSE(missing.fullscreen);
    EXPECT_FALSE(missing.save()); // no such folder: reported, never fatal

    desktop::WindowPrefs prefs(dir + "/" + desktop::WindowPrefs::kFileName);
    prefs.fullscreen = true;
    ASSERT_TRUE(prefs.save());
    desktop::WindowPrefs again(dir + "/" + desktop::WindowPrefs::kFileName);
    again.load();
    EXPECT_TRUE(again.fullscreen);
    std::filesystem::remove_all(dir);
}

} // namespace
