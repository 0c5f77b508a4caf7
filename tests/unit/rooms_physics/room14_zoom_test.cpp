// Room 14's zoom: pinching shrinks the room from thirty-two times too large to its real size and the
// figure with it, spreading grows them back, and only the room at its real size lets the door open.
#include "rooms/Room014Zoom.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using Z = Room014Zoom;

TEST(Room014Zoom, FingerGapCutsEachAxisToWholePoints) {
    const struct {
        eng::Vec2 a, b;
        float gap;
    } cases[] = {
        {{0, 0}, {3, 4}, 5},         {{3, 4}, {0, 0}, 5},     {{0.9f, 0}, {0, 0.9f}, 0},
        {{10.7f, 0}, {0, 0.5f}, 10}, {{-2.5f, 7}, {0, 7}, 2}, {{100, 240}, {100, 240}, 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RoomPinch::Gap(c.a, c.b), c.gap) << c.a.x << "," << c.a.y << " " << c.b.x;
}

TEST(Room014Zoom, PinchesGiveTheRoomsAndTheFiguresScaleAndOnlyTheRealSizeReachesTheDoor) {
    struct Case {
        const char* what;
        std::vector<std::vector<float>> pinches; // finger gaps, the fingers lifted after each pinch
        float zoom, figure;
        bool door;
    };
    const Case cases[] = {
        {"untouched", {}, 32, 2, false},
        {"a first move only marks the start", {{300}}, 32, 2, false},
        {"twenty points in, one step", {{300, 280}}, 31, 2 - 1.0f / 16, false},
        {"spreading from the start stays at the largest", {{100, 400}}, 32, 2, false},
        {"one step short of the real size", {{620, 40}}, 3, 2 - 29.0f / 16, false},
        {"all the way in", {{620, 20}}, 2, 0.125f, true},
        {"past the real size stops there, the figure at its smallest", {{720, 20}}, 2, 0.12f, true},
        {"the real size stays, the figure follows the fingers out", {{620, 20, 340}}, 2, 0.125f + 1, true},
        {"two pinches in, the fingers lifted between", {{320, 20}, {320, 20}}, 2, 0.125f, true},
        {"without the lift the second pinch would spread", {{320, 20, 320, 20}}, 17, 2 - 15.0f / 16, false},
        {"in, out and in again", {{500, 20}, {20, 400}, {300, 20}}, 13, 0.8125f, false},
        {"fingers touching mark no start", {{0, 300, 280}}, 31, 2 - 1.0f / 16, false},
    };
    for (const Case& c : cases) {
        Z z;
        for (const auto& pinch : c.pinches) {
            for (float gap : pinch) z.Pinch(gap);
            z.PinchEnded();
        }
        EXPECT_FLOAT_EQ(z.GetZoom(), c.zoom) << c.what;
        EXPECT_FLOAT_EQ(z.GetFigure(), c.figure) << c.what;
        EXPECT_EQ(z.IsDoorReachable(), c.door) << c.what;
    }
}

} // namespace
