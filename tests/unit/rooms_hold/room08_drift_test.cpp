// Room 8: the panels turned upright make the button, then the drift timer: hold time adds up over
// separate holds, stops at 6 s, and the drift grows with it.
#include "rooms/Room008Snow.h"

#include <gtest/gtest.h>

namespace {
float Hold(float start, float seconds) {
    float t = start;
    for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5f); ++f)
        t = Room008Snow::AdvanceHoldTime(t, 1.0f / 60);
    return t;
}

TEST(Room8Drift, HoldTimeTable) {
    struct Case {
        float first, second; // two holds, seconds
        float expected;
        bool complete;
    } cases[] = {
        {1, 0, 1, false}, {3, 2.9f, 5.9f, false}, {3, 3, 6, true}, {5.9f, 0, 5.9f, false},
        {10, 0, 6, true}, {0, 0, 0, false},       {6, 1, 6, true},
    };
    for (const Case& c : cases) {
        const float t = Hold(Hold(0, c.first), c.second);
        EXPECT_NEAR(t, c.expected, 1e-3) << c.first << "+" << c.second;
        EXPECT_LE(t, Room008Snow::kFullHold);
        EXPECT_EQ(Room008Snow::IsDriftComplete(t), c.complete) << c.first << "+" << c.second;
    }
}

TEST(Room8Drift, DriftGrowsFromFlatToFullHeight) {
    EXPECT_FLOAT_EQ(Room008Snow::DriftScaleY(0), 0);
    EXPECT_FLOAT_EQ(Room008Snow::DriftScaleY(3), 1);
    EXPECT_FLOAT_EQ(Room008Snow::DriftScaleY(6), 2);
    // A long frame at the end never overshoots.
    EXPECT_FLOAT_EQ(Room008Snow::DriftScaleY(Room008Snow::AdvanceHoldTime(5.9f, 1)), 2);
}
// Touches per panel, in panel order, that bring each start set upright: 4 - turn, mod 4.
TEST(Room8Panels, EachStartSetNeedsItsOwnTurnsAndOnlyAllUprightMakeTheButton) {
    const int turnsToUpright[Room008Snow::kStartSets][Room008Snow::kPanels] = {
        {2, 2, 1, 1}, {1, 1, 2, 2}, {3, 2, 2, 3}};
    for (int set = 0; set < Room008Snow::kStartSets; ++set) {
        Room008Snow snow;
        snow.Deal(set);
        EXPECT_FALSE(snow.AllUpright()) << "set " << set << " starts upright";
        for (int i = 0; i < Room008Snow::kPanels; ++i) {
            for (int n = 1; n < turnsToUpright[set][i]; ++n) EXPECT_NE(snow.TurnPanel(i), 0);
            EXPECT_EQ(snow.TurnPanel(i), 0) << "set " << set << " panel " << i;
            EXPECT_EQ(snow.AllUpright(), i == Room008Snow::kPanels - 1) << "set " << set << " panel " << i;
        }
        // One touch too many turns a panel past upright: the button is gone again.
        EXPECT_EQ(snow.TurnPanel(2), 1);
        EXPECT_FALSE(snow.AllUpright());
        for (int n = 0; n < 3; ++n) snow.TurnPanel(2);
        EXPECT_TRUE(snow.AllUpright()) << "four quarters come round";
    }
}

TEST(Room8Drift, HoldsFillTheFloorAfterSixSecondsInAll) {
    Room008Snow snow;
    bool full = false;
    for (int f = 0; f < 3 * 60; ++f) full = snow.Hold(1.0f / 60);
    EXPECT_FALSE(full) << "three seconds";
    EXPECT_NEAR(snow.DriftScale(), 1, 1e-3);
    for (int f = 0; f < 3 * 60 - 1; ++f) ASSERT_FALSE(snow.Hold(1.0f / 60)) << f;
    for (int f = 0; f < 2 && !full; ++f) full = snow.Hold(1.0f / 60);
    EXPECT_TRUE(full);
    EXPECT_FLOAT_EQ(snow.HoldTime(), Room008Snow::kFullHold);
    EXPECT_FLOAT_EQ(snow.DriftScale(), 2);
}
} // namespace
