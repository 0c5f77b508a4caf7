// Room 17's ladder and shelf: their travel limits from a wanted position, and the way out that needs
// the door open, the ladder fully down and the shelf fully left.
#include "rooms/Room017LadderShelf.h"

#include <gtest/gtest.h>

namespace {

struct Clamp {
    float wanted, kept;
};

TEST(Room17Limits, LadderStopsAtItsStartAndAtTheFloor) {
    // Positions relative to the room's corner; the ladder's centre runs -71..201 on screen.
    const Clamp cases[] = {{-500, -119}, {-120, -119},     {-119, -119}, {-118.5f, -118.5f}, {0, 0},
                           {152, 152},   {152.9f, 152.9f}, {153, 153},   {153.1f, 153},      {900, 153}};
    for (const Clamp& c : cases)
        EXPECT_FLOAT_EQ(Room017LadderShelf::LimitLadderY(c.wanted), c.kept) << c.wanted;
}

TEST(Room17Limits, ShelfStopsAtTheLadderAndAtItsStart) {
    const Clamp cases[] = {{-40, 120}, {119.9f, 120},    {120, 120}, {120.5f, 120.5f},
                           {200, 200}, {231.5f, 231.5f}, {232, 232}, {300, 232}};
    for (const Clamp& c : cases)
        EXPECT_FLOAT_EQ(Room017LadderShelf::LimitShelfX(c.wanted), c.kept) << c.wanted;
}

TEST(Room17Limits, WayOutNeedsDoorLadderAndShelfAllTheWay) {
    struct Case {
        int door;
        float ladderY, shelfX;
        bool open;
    };
    const Case cases[] = {
        {1, 201, 136, true},      {1, 201, 135, true},      {0, 201, 136, false}, {1, 200, 136, false},
        {1, 200.99f, 136, false}, {1, 201, 136.01f, false}, {1, -71, 248, false}, {0, -71, 248, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Room017LadderShelf::IsWayOut(c.door, {48, c.ladderY}, {c.shelfX, 144}), c.open)
            << c.door << " " << c.ladderY << " " << c.shelfX;
}

} // namespace
