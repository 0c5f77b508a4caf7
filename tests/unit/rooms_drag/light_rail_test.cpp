// Room 4's light: its rail, its handle, the door it must hang over and the player standing under it.
#include "rooms/Room004Light.h"

#include <gtest/gtest.h>

namespace {
TEST(Room004Light, RailKeepsTheLightBetween64And256) {
    struct Case {
        float x, dx, to;
    };
    const Case cases[] = {
        {256, 10, 256}, {256, -100, 156}, {100, -36, 64},    {100, -37, 64},  {70, -500, 64},
        {250, 6, 256},  {250, 6.5f, 256}, {64, 0.5f, 64.5f}, {64, -0.5f, 64},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Room004Light::Slide(c.x, c.dx), c.to) << c.x << " + " << c.dx;
}

TEST(Room004Light, HandleIs132AboveTheCentreWithin24) {
    const eng::Vec2 light(256, 200);
    EXPECT_EQ(Room004Light::Handle(light).y, 68);
    struct Case {
        eng::Vec2 touch;
        bool on;
    };
    const Case cases[] = {
        {{256, 68}, true},  {{279.5f, 91.5f}, true}, {{232.5f, 44.5f}, true}, {{280, 68}, false},
        {{256, 92}, false}, {{256, 200}, false},     {{232, 68}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Room004Light::IsOnHandle(light, c.touch), c.on) << c.touch.x << "," << c.touch.y;
}

TEST(Room004Light, DoorOpensOnlyWithTheLightWithin8) {
    EXPECT_TRUE(Room004Light::IsAtDoor(64, 64));
    EXPECT_TRUE(Room004Light::IsAtDoor(71.9f, 64));
    EXPECT_FALSE(Room004Light::IsAtDoor(72, 64));
    EXPECT_FALSE(Room004Light::IsAtDoor(56, 64));
    EXPECT_TRUE(Room004Light::IsAtDoor(56.5f, 64));
}

// Whole points on both sides: a light at 100.9 has the player at 100 under it.
TEST(Room004Light, UnderTheLightComparesWholePoints) {
    EXPECT_TRUE(Room004Light::IsUnder(100, 100.9f));
    EXPECT_TRUE(Room004Light::IsUnder(100.2f, 100.7f));
    EXPECT_FALSE(Room004Light::IsUnder(100, 101));
    EXPECT_FALSE(Room004Light::IsUnder(99.99f, 100));
}
} // namespace
