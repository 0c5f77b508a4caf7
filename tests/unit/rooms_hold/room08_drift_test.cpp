// Room 8's drift timer: hold time adds up over separate holds, stops at 6 s, and the drift grows
// with it.
#include "rooms/RoomProc008.h"

#include <gtest/gtest.h>

namespace {
float Hold(float start, float seconds) {
    float t = start;
    for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5f); ++f)
        t = RoomProc008::AdvanceHoldTime(t, 1.0f / 60);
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
        EXPECT_LE(t, RoomProc008::kFullHold);
        EXPECT_EQ(RoomProc008::IsDriftComplete(t), c.complete) << c.first << "+" << c.second;
    }
}

TEST(Room8Drift, DriftGrowsFromFlatToFullHeight) {
    EXPECT_FLOAT_EQ(RoomProc008::DriftScaleY(0), 0);
    EXPECT_FLOAT_EQ(RoomProc008::DriftScaleY(3), 1);
    EXPECT_FLOAT_EQ(RoomProc008::DriftScaleY(6), 2);
    // A long frame at the end never overshoots.
    EXPECT_FLOAT_EQ(RoomProc008::DriftScaleY(RoomProc008::AdvanceHoldTime(5.9f, 1)), 2);
}
} // namespace
