// Room 25's rule: the piece kept within the walls and dropped on the stand, then a spread into the
// screen, the room around it growing with it, until the screen is full and its door can be touched.
#include "rooms/Room025Zoom.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using Z = Room025Zoom;

// The cases pin a box from (16, 17) to (272, 288), edges included. A position already inside comes
// back unchanged, fractions too: 271.5 stays 271.5, while 15.9 is raised to 16.
TEST(Room25Zoom, PieceStaysWithinTheWalls) {
    const struct {
        eng::Vec2 wanted, kept;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{0, 0}, {16, 17}},
        {{15.9f, 16.9f}, {16, 17}},
        {{16, 17}, {16, 17}},
        {{400, 500}, {272, 288}},
        {{272, 288}, {272, 288}},
        {{271.5f, 287.5f}, {271.5f, 287.5f}},
    };
    for (const auto& c : cases) {
        const eng::Vec2 got = Z::LimitPiece(c.wanted);
        EXPECT_FLOAT_EQ(got.x, c.kept.x) << c.wanted.x << "," << c.wanted.y;
        EXPECT_FLOAT_EQ(got.y, c.kept.y) << c.wanted.x << "," << c.wanted.y;
    }
}

// The cases fit a stand at (160, 321) and a straight-line distance cut to whole points before it
// is compared with 16. So (172, 333), 12 off both ways, is 16.97 away and counts as 16, while
// (173, 333) is 17.69 away and counts as 17.
TEST(Room25Zoom, OnlyAPieceDroppedWithinSixteenPointsOfTheStandSwitchesTheScreenOn) {
    const struct {
        eng::Vec2 pieceUI;
        bool on;
    } cases[] = {
        {{160, 321}, true},  {{160, 337}, true},  {{160, 337.9f}, true}, // the distance counts whole points
        {{144, 321}, true},  {{172, 333}, true},  {{160, 338}, false},   {{143, 321}, false},
        {{173, 333}, false}, {{160, 301}, false}, {{240, 336}, false}, // where it starts
    };
    for (const auto& c : cases) EXPECT_EQ(Z::IsOnStand(c.pieceUI), c.on) << c.pieceUI.x << "," << c.pieceUI.y;
}

// The scale changes by the gap's change divided by 320 and is then held between 0.54 and 2: 100
// points on 1.5 add 0.3125 and give 1.8125, while 290 on 1.9 would pass 2 and stops there.
TEST(Room25Zoom, ScaleFollowsTheChangeOfTheGapWithinItsLimits) {
    const struct {
        float scale, change, zoomed;
    } cases[] = {
        {0.54f, 20, 0.54f + 0.0625f},
        {1.0f, -20, 1.0f - 0.0625f},
        {0.6f, -290, 0.54f},
        {1.9f, 290, 2.0f},
        {1.0f, 0, 1.0f},
        {0.54f, -20, 0.54f},
        {1.5f, 100, 1.8125f},
        {2.0f, 20, 2.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Z::ZoomedScale(c.scale, c.change), c.zoomed) << c.scale << " " << c.change;
}

// A spread from 10 to 310 adds 300 / 320 = 0.9375, so one gives 1.4775 and two would give 2.415,
// held at 2. The door needs the full 2; 1.99625 is not enough.
TEST(Room25Zoom, SpreadsZoomTheScreenAndOnlyTheFullScreenReachesTheDoor) {
    struct Case {
        const char* what;
        std::vector<std::vector<float>> spreads; // finger gaps, the fingers lifted after each
        float screen, room;
        bool door;
    };
    // The room stands at 2 while the screen is at its smallest and grows in proportion, so its
    // expected scale is the screen's times this factor.
    const float grown = 2 / Z::kScreenScaleSmall; // the room's scale per unit of the screen's
    const Case cases[] = {
        {"untouched", {}, 0.54f, 2, false},
        {"a first move only marks the start", {{10}}, 0.54f, 2, false},
        {"twenty points out", {{10, 30}}, 0.6025f, 0.6025f * grown, false},
        {"half a zoom", {{10, 200}}, 1.13375f, 1.13375f * grown, false},
        {"pinching in at the smallest", {{300, 10}}, 0.54f, 2, false},
        {"one long spread", {{10, 310}}, 1.4775f, 1.4775f * grown, false},
        {"two spreads fill the screen", {{10, 310}, {10, 310}}, 2, 2 * grown, true},
        {"once full it stays and the room falls back", {{10, 310}, {10, 310}, {300, 10}}, 2, 2, true},
        {"without the lift the second spread pinches back",
         {{10, 310, 10, 310}},
         1.4775f,
         1.4775f * grown,
         false},
        {"just short of full", {{10, 310}, {10, 176}}, 1.99625f, 1.99625f * grown, false},
    };
    for (const Case& c : cases) {
        Z z;
        for (const auto& spread : c.spreads) {
            for (float gap : spread) z.Spread(gap);
            // Ending the spread makes the next gap a new start. Otherwise the second spread's
            // opening 10 would be read as 300 points in from 310, as in the case without the lift.
            z.SpreadEnded();
        }
        EXPECT_FLOAT_EQ(z.GetScreenScale(), c.screen) << c.what;
        EXPECT_FLOAT_EQ(z.GetRoomPictureScale(), c.room) << c.what;
        EXPECT_EQ(z.IsDoorReachable(), c.door) << c.what;
    }
}

} // namespace
