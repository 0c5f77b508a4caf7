// Room 21's buttons: held, then pressed for 1 s after the finger leaves, and not pressable again
// until that grace has run out.
#include "rooms/Room021ButtonTimers.h"

#include <gtest/gtest.h>

namespace {
constexpr float kFrame = 1.0f / 60;

void RunFor(Room021ButtonTimers& b, float seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5f); ++f) b.Tick(kFrame);
}

TEST(Room21Buttons, HeldButtonsStayPressedWithoutRunningDown) {
    Room021ButtonTimers b;
    b.Press(0);
    RunFor(b, 5);
    EXPECT_TRUE(b.IsPressed(0));
    EXPECT_FLOAT_EQ(b.Timer(0), 1);
    EXPECT_TRUE(b.IsAnyHeld());
    EXPECT_FALSE(b.CanPress(0));
}

TEST(Room21Buttons, GraceAfterLettingGo) {
    struct Case {
        float afterRelease;
        bool pressed;
    } cases[] = {{0.5f, true}, {0.95f, true}, {1.05f, false}, {3, false}};
    for (const Case& c : cases) {
        Room021ButtonTimers b;
        b.Press(2);
        b.LetGo(2);
        EXPECT_FALSE(b.IsAnyHeld());
        RunFor(b, c.afterRelease);
        EXPECT_EQ(b.IsPressed(2), c.pressed) << c.afterRelease;
        EXPECT_EQ(b.CanPress(2), !c.pressed) << c.afterRelease;
    }
}

TEST(Room21Buttons, TickReportsEachButtonComingUpOnce) {
    Room021ButtonTimers b;
    b.Press(1);
    b.Press(3);
    b.LetGo(1);
    unsigned seen = 0;
    int reports = 0;
    for (int f = 0; f < 180; ++f) {
        const unsigned up = b.Tick(kFrame);
        if (up) ++reports;
        seen |= up;
    }
    EXPECT_EQ(seen, 1u << 1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(b.IsPressed(3));
}

TEST(Room21Buttons, AllFourCountOnlyWhileTheLastReleaseIsUnderOneSecondOld) {
    // Three held, the fourth let go 0.9 s before the door touch: all four pressed.
    Room021ButtonTimers held;
    for (int i = 0; i < 4; ++i) held.Press(i);
    held.LetGo(3);
    RunFor(held, 0.9f);
    EXPECT_EQ(held.PressedCount(), 4);
    EXPECT_TRUE(held.IsAllPressed());
    RunFor(held, 0.2f);
    EXPECT_FALSE(held.IsAllPressed()) << "the fourth came up";

    // One finger, one button after another, each more than 1 s apart: never all four.
    Room021ButtonTimers one;
    int most = 0;
    for (int i = 0; i < 4; ++i) {
        one.Press(i);
        RunFor(one, 0.5f);
        one.LetGo(i);
        RunFor(one, 1.1f);
        most = std::max(most, one.PressedCount());
        EXPECT_FALSE(one.IsAllPressed());
    }
    EXPECT_LT(most, 4);
}
} // namespace
