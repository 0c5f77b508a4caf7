// Room 5's ladder: kept between its start and the ledge, and the way out that needs the door open and
// the ladder against the ledge.
#include "rooms/Room005Ladder.h"

#include <gtest/gtest.h>

namespace {

TEST(Room05Ladder, StopsAtTheLedgeAndAtItsStart) {
    const float cases[][2] = {{-500, 208},      {207.9f, 208}, {208, 208}, {250, 250},
                              {287.9f, 287.9f}, {288, 288},    {900, 288}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Room005Ladder::LimitX(c[0]), c[1]) << c[0];
}

TEST(Room05Ladder, WayOutNeedsTheDoorOpenAndTheLadderAgainstTheLedge) {
    const struct {
        bool door;
        float x;
        bool out;
    } cases[] = {
        {true, 208, true},  {true, 210, true},   {true, 210.1f, false},
        {true, 288, false}, {false, 208, false}, {false, 288, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Room005Ladder::IsWayOut(c.door, c.x), c.out) << c.door << " " << c.x;
}
} // namespace
