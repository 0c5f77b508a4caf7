// Room 10's parts: their places, the snap reach and the room area a dragged part stays inside.
#include "rooms/Room010Parts.h"

#include <gtest/gtest.h>

namespace {
TEST(Room010Parts, PlacesAreTheRoomPositionsOnScreen) {
    // Indexed by part number. The loop runs to kCount, so a new part needs its place added here
    // too.
    const eng::Vec2 expected[] = {{98, 112}, {142, 107}, {180, 112}, {220, 112}};
    for (int i = 0; i < Room010Parts::kCount; ++i) {
        EXPECT_EQ(Room010Parts::GetCorrectPos(i).x, expected[i].x) << i;
        EXPECT_EQ(Room010Parts::GetCorrectPos(i).y, expected[i].y) << i;
    }
}

TEST(Room010Parts, SnapReachIs24InclusiveOnBothAxes) {
    struct Case {
        int part;
        eng::Vec2 dropped;
        bool snaps;
    };
    // Each axis is checked by itself, so the reach is a square: part 1 at (166, 131) is 24 off
    // both ways and still snaps. Fractions count: 136.5 is 24.5 below 112 and is refused.
    const Case cases[] = {
        {0, {98, 112}, true},
        {0, {122, 112}, true},
        {0, {123, 112}, false},
        {0, {74, 88}, true},
        {0, {98, 136.5f}, false},
        {1, {166, 131}, true},
        {1, {118, 83}, true},
        {2, {180, 137}, false},
        // Near another part's place is not near its own.
        {0, {142, 107}, false},
        {3, {180, 112}, false},
        {2, {220, 112}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Room010Parts::IsNearPlace(c.part, c.dropped), c.snaps)
            << "part " << c.part << " at " << c.dropped.x << "," << c.dropped.y;
}

TEST(Room010Parts, DraggedPartStaysInsideTheRoom) {
    struct Case {
        int part;
        eng::Vec2 wanted, kept;
    };
    // The limits differ by part. The kept values fit an area of 16 to 304 across and 48 to 416
    // down, less a margin for the part: part 0 keeps 10 at the sides and 12 at top and bottom,
    // giving x 26 to 294 and y 60 to 404. One axis being cut leaves the other as asked.
    const Case cases[] = {
        {0, {100, 200}, {100, 200}}, {0, {-50, 200}, {26, 200}},  {0, {400, 200}, {294, 200}},
        {0, {100, 0}, {100, 60}},    {0, {100, 500}, {100, 404}}, {1, {-9, 900}, {26, 409}},
        {2, {16, 48}, {28, 60}},     {3, {304, 416}, {296, 406}}, {3, {296, 406}, {296, 406}},
    };
    for (const Case& c : cases) {
        const eng::Vec2 kept = Room010Parts::KeepInRoom(c.part, c.wanted);
        EXPECT_FLOAT_EQ(kept.x, c.kept.x) << "part " << c.part;
        EXPECT_FLOAT_EQ(kept.y, c.kept.y) << "part " << c.part;
    }
}
} // namespace
