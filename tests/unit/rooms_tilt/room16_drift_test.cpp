// Room 16's drift: the tilt gathering into the velocity, the wrap-around at the edges, the closed
// door pushing the player out and the open doorway taking him.
#include "rooms/Room016Drift.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Room16Tilt, VelocityGathersTiltAndStaysWithinSixteen) {
    struct Case {
        double x, y;
        int samples;
        eng::Vec2 velocity;
    } cases[] = {
        {0, 0, 100, {0, 0}},    {1, 0, 8, {1, 0}},          {-1, 1, 16, {-2, 2}},
        {1, 1, 1000, {16, 16}}, {-1, -1, 1000, {-16, -16}}, {500, -500, 1, {16, -16}},
        {1e30, 0, 3, {16, 0}},  {0, -1, 128, {0, -16}},     {0, -1, 129, {0, -16}},
    };
    for (const auto& c : cases) {
        eng::Vec2 v;
        for (int i = 0; i < c.samples; ++i) Room016Drift::AddTilt(v, c.x, c.y);
        EXPECT_FLOAT_EQ(v.x, c.velocity.x) << c.x << ", " << c.y << " x" << c.samples;
        EXPECT_FLOAT_EQ(v.y, c.velocity.y) << c.x << ", " << c.y << " x" << c.samples;
    }
    eng::Vec2 v(3, -4);
    Room016Drift::AddTilt(v, std::nan(""), 1);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, -4);
}

struct PushCase {
    const char* name;
    eng::Vec2 at; // UI, after the move
    eng::Vec2 velocity;
    bool doorClosed;
    eng::Vec2 to;
    eng::Vec2 velocityAfter;
};

TEST(Room16Drift, WrapsAtTheEdgesAndTheClosedDoorPushesOutAlongOneAxis) {
    const eng::Vec2 door(64, 92);
    const PushCase cases[] = {
        {"inside: unchanged", {160, 232}, {3, 3}, true, {160, 232}, {3, 3}},
        {"left edge x 15 comes in at 303", {15, 232}, {-1, 0}, true, {303, 232}, {-1, 0}},
        {"x 16 stays", {16, 232}, {-1, 0}, true, {16, 232}, {-1, 0}},
        {"x 304 goes to 16", {304, 232}, {1, 0}, true, {16, 232}, {1, 0}},
        {"x 303.9 stays", {303.9f, 232}, {1, 0}, true, {303.9f, 232}, {1, 0}},
        {"top y 47 comes in at 415", {160, 47}, {0, 1}, true, {160, 415}, {0, 1}},
        {"y 416 goes to 48", {160, 416}, {0, -1}, true, {160, 48}, {0, -1}},
        {"corner wraps both", {10, 420}, {-2, -2}, true, {298, 52}, {-2, -2}},
        // The door is 27 across and 36 up and down from its centre.
        {"right of the door: pushed right, x stops", {80, 100}, {-4, 1}, true, {91, 100}, {0, 1}},
        {"left of the door", {50, 95}, {5, 1}, true, {37, 95}, {0, 1}},
        {"below the door: pushed down, y stops", {70, 120}, {1, 3}, true, {70, 128}, {1, 0}},
        {"above the door", {60, 60}, {1, -3}, true, {60, 56}, {1, 0}},
        {"equal offsets push vertically", {74, 102}, {1, 1}, true, {74, 128}, {1, 0}},
        {"27 beside is outside", {91, 92}, {-1, 0}, true, {91, 92}, {-1, 0}},
        {"36 below is outside", {64, 128}, {0, 1}, true, {64, 128}, {0, 1}},
        {"open door lets him through", {64, 95}, {1, 1}, false, {64, 95}, {1, 1}},
    };
    for (const auto& c : cases) {
        eng::Vec2 v = c.velocity;
        const eng::Vec2 p = Room016Drift::WrapAndPush(c.at, v, c.doorClosed, door);
        EXPECT_FLOAT_EQ(p.x, c.to.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.to.y) << c.name;
        EXPECT_FLOAT_EQ(v.x, c.velocityAfter.x) << c.name;
        EXPECT_FLOAT_EQ(v.y, c.velocityAfter.y) << c.name;
    }
}

// However hard he is tilted, a drift stays inside the room and never ends inside the closed door.
TEST(Room16Drift, FullSpeedDriftStaysInTheRoomAndOutOfTheDoor) {
    const eng::Vec2 door(64, 92);
    const eng::Vec2 tilts[] = {{16, 16}, {-16, 16}, {-16, -9}, {7, -16}, {-16, 0}, {0, 16}};
    for (const eng::Vec2& v0 : tilts) {
        eng::Vec2 p(160, 232), v = v0;
        for (int frame = 0; frame < 2000; ++frame) {
            p = Room016Drift::WrapAndPush({p.x + v.x, p.y - v.y}, v, true, door);
            ASSERT_GE(p.x, 16);
            ASSERT_LT(p.x, 304);
            ASSERT_GE(p.y, 48);
            ASSERT_LT(p.y, 416);
            ASSERT_FALSE(std::fabs(door.x - p.x) < 27 && std::fabs(door.y - p.y) < 36);
            Room016Drift::AddTilt(v, v0.x, v0.y);
        }
    }
}

// The open doorway takes him within 16 points of the door's centre, and nowhere else.
TEST(Room16Drift, OnlyTheDoorwayTakesHimOut) {
    const eng::Vec2 door(64, 92);
    const struct {
        eng::Vec2 at;
        bool out;
    } cases[] = {
        {{64, 92}, true},        {{79.9f, 92}, true}, {{64, 76.1f}, true}, {{75, 103}, true},
        {{80, 92}, false},       {{64, 108}, false},  {{76, 104}, false},  {{160, 232}, false},
        {{64 + 288, 92}, false}, // a wrapped copy's place is not the doorway
    };
    for (const auto& c : cases)
        EXPECT_EQ(Room016Drift::IsInDoorway(c.at, door), c.out) << c.at.x << ", " << c.at.y;
}

} // namespace
