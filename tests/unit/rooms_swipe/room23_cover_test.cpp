// Room 23's cover: kept inside its box, and the places where its opening lies over the door.
#include "rooms/Room023Cover.h"

#include <gtest/gtest.h>

namespace {

TEST(Room23Limits, CoverKeptInsideItsBox) {
    struct Case {
        eng::Vec2 wanted, kept;
    };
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
        eng::Vec2 got = Room023Cover::LimitCover(c.wanted);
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
    const Case cases[] = {
        {{64, 294}, true},  {{96, 294}, true},  {{97, 294}, false}, {{48, 262}, true},
        {{48, 261}, false}, {{31, 294}, false}, {{32, 294}, true},  {{224, 64}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Room023Cover::IsOpeningOverDoor(c.centre - eng::Vec2(16, 48)), c.over)
            << c.centre.x << "," << c.centre.y;
}

} // namespace
