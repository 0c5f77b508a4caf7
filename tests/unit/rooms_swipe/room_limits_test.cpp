// Travel limits and the places that count, as the rooms compute them from a wanted position.
#include "rooms/RoomProc017.h"
#include "rooms/RoomProc023.h"
#include <gtest/gtest.h>

namespace {

// One row of a limit table: the position asked for and the position the limit function must give
// back. The ladder rows use it for y and the shelf rows for x.
struct Clamp {
    float wanted, kept;
};

// The ladder's range here is -119 to 153. With 48 added for the room's corner that is the -71 to
// 201 on screen, so 153.1 comes back as 153 while -118.5 passes through unrounded.
TEST(Room17Limits, LadderStopsAtItsStartAndAtTheFloor) {
    // Positions relative to the room's corner; the ladder's centre runs -71..201 on screen.
    const Clamp cases[] = {{-500, -119}, {-120, -119},     {-119, -119}, {-118.5f, -118.5f}, {0, 0},
                           {152, 152},   {152.9f, 152.9f}, {153, 153},   {153.1f, 153},      {900, 153}};
    for (const Clamp& c : cases) EXPECT_FLOAT_EQ(RoomProc017::LimitLadderY(c.wanted), c.kept) << c.wanted;
}

TEST(Room17Limits, ShelfStopsAtTheLadderAndAtItsStart) {
    // The shelf is kept from 120 to 232, both ends included, and fractions between them survive:
    // 120.5 stays 120.5. On screen the ends are 136 and 248, the values the way-out rows use.
    const Clamp cases[] = {{-40, 120}, {119.9f, 120},    {120, 120}, {120.5f, 120.5f},
                           {200, 200}, {231.5f, 231.5f}, {232, 232}, {300, 232}};
    for (const Clamp& c : cases) EXPECT_FLOAT_EQ(RoomProc017::LimitShelfX(c.wanted), c.kept) << c.wanted;
}

TEST(Room17Limits, WayOutNeedsDoorLadderAndShelfAllTheWay) {
    struct Case {
        int door;
        float ladderY, shelfX;
        bool open;
    };
    // These rows are screen positions. The way is open with door 1, the ladder at 201 and the
    // shelf at 136 or further left. There is no tolerance: a ladder at 200.99 or a shelf at 136.01
    // keeps it shut.
    const Case cases[] = {
        {1, 201, 136, true},      {1, 201, 135, true},      {0, 201, 136, false}, {1, 200, 136, false},
        {1, 200.99f, 136, false}, {1, 201, 136.01f, false}, {1, -71, 248, false}, {0, -71, 248, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomProc017::IsWayOut(c.door, {48, c.ladderY}, {c.shelfX, 144}), c.open)
            << c.door << " " << c.ladderY << " " << c.shelfX;
}

TEST(Room23Limits, CoverKeptInsideItsBox) {
    struct Case {
        eng::Vec2 wanted, kept;
    };
    // The two axes are limited separately, x to 32..256 and y to 0..246, so (100, 300) becomes
    // (100, 246) with its x untouched.
    const Case cases[] = {
        {{208, 16}, {208, 16}},
        {{31.9f, 0}, {32, 0}},
        {{32, -0.1f}, {32, 0}},
        {{-900, -900}, {32, 0}},
        {{255.9f, 245.9f}, {255.9f, 245.9f}},
        {{256, 246}, {256, 246}},
        {{900, 900}, {256, 246}},
        {{100, 300}, {100, 246}},
    };
    for (const Case& c : cases) {
        eng::Vec2 got = RoomProc023::LimitCover(c.wanted);
        EXPECT_FLOAT_EQ(got.x, c.kept.x) << c.wanted.x << "," << c.wanted.y;
        EXPECT_FLOAT_EQ(got.y, c.kept.y) << c.wanted.x << "," << c.wanted.y;
    }
}

TEST(Room23Limits, OpeningOverTheDoor) {
    // Cover centres on screen; the room's corner is (16, 48).
    struct Case {
        eng::Vec2 centre;
        bool over;
    };
    // A centre counts with x from 32 to 96 and y from 262 down. The corner is subtracted below, so
    // (96, 294) is passed as (80, 246), the lowest y the cover can reach.
    const Case cases[] = {
        {{64, 294}, true},  {{96, 294}, true},  {{97, 294}, false}, {{48, 262}, true},
        {{48, 261}, false}, {{31, 294}, false}, {{32, 294}, true},  {{224, 64}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomProc023::IsOpeningOverDoor(c.centre - eng::Vec2(16, 48)), c.over)
            << c.centre.x << "," << c.centre.y;
}

} // namespace
