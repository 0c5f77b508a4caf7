// Room 18's order: shake down the door, then the key; take the key, select it, open the door; fell the
// tree with a swipe across its foot. Steps out of order do nothing.
#include "rooms/Room018Tree.h"

#include <gtest/gtest.h>

namespace {
using T = Room018Tree;

// Expects the first times - 1 shakes to drop nothing and the final one to drop last: with 5, four
// empty shakes and then the drop. A failed ASSERT returns from this helper only, so the calling
// test carries on.
void Shake(T& t, int times, T::Drop last) {
    for (int i = 1; i < times; ++i) ASSERT_EQ(t.ShakeEnded(), T::kDropNothing) << "shake " << i;
    ASSERT_EQ(t.ShakeEnded(), last);
}

TEST(Room018Tree, TheWholeOrderOpensTheWayOut) {
    T t;
    EXPECT_TRUE(t.CanShake());
    Shake(t, 5, T::kDropDoor);
    EXPECT_FALSE(t.CanFell()) << "the key still hangs";
    // Drop and landing are separate steps; the landing is reported before shaking for the key, and
    // the count of five starts afresh.
    t.DoorLanded();
    Shake(t, 5, T::kDropKey);
    t.KeyLanded();
    EXPECT_FALSE(t.CanShake());
    EXPECT_TRUE(t.TakeKey());
    EXPECT_TRUE(t.TouchSlot());
    EXPECT_TRUE(t.IsItemSelected());
    EXPECT_FALSE(t.IsEnableClear());
    EXPECT_TRUE(t.TouchDoor());
    EXPECT_EQ(t.GetDoor(), T::kDoorOpened);
    EXPECT_EQ(t.GetKey(), T::kKeyUsed);
    EXPECT_FALSE(t.IsItemSelected());
    EXPECT_FALSE(t.IsEnableClear()) << "the tree still stands";
    EXPECT_TRUE(t.CanFell());
    t.TreeFelled();
    EXPECT_FALSE(t.CanFell());
    EXPECT_TRUE(t.IsEnableClear());
}

TEST(Room018Tree, StepsOutOfOrderDoNotOpenTheDoor) {
    T t;
    EXPECT_FALSE(t.TakeKey()) << "the key is still in the tree";
    EXPECT_FALSE(t.TouchSlot()) << "nothing in the slot";
    t.DoorLanded();
    EXPECT_FALSE(t.TouchDoor()) << "no key";
    t.KeyLanded();
    EXPECT_FALSE(t.TouchDoor()) << "the key lies on the floor";
    ASSERT_TRUE(t.TakeKey());
    EXPECT_FALSE(t.TakeKey()) << "taken once";
    EXPECT_FALSE(t.TouchDoor()) << "the key in the slot but not selected";
    ASSERT_TRUE(t.TouchSlot());
    ASSERT_TRUE(t.TouchSlot()); // selected and unselected again
    EXPECT_FALSE(t.TouchDoor());
    EXPECT_EQ(t.GetDoor(), T::kDoorOnFloor);
    // Felling is reported without asking CanFell, to show that a felled tree alone does not clear
    // the room.
    t.TreeFelled();
    EXPECT_FALSE(t.IsEnableClear()) << "felled but the door shut";
}

TEST(Room018Tree, EveryFifthShakeDropsTheDoorFirstThenTheKeyThenNothing) {
    T t;
    Shake(t, 5, T::kDropDoor);
    t.DoorLanded();
    Shake(t, 5, T::kDropKey);
    t.KeyLanded();
    // With door and key both down, even the fifth shake returns nothing.
    Shake(t, 5, T::kDropNothing);
}

// A stroke must pass the whole trunk at foot height, in either direction. From x 100 to 200 at y
// 300 fells it; stopping at x 160 does not, nor does an end at y 280 or 360.
TEST(Room018Tree, OnlyAStrokeAcrossTheTrunksFootFellsTheTree) {
    const struct {
        eng::Vec2 from, to;
        bool fells;
    } cases[] = {
        {{100, 300}, {200, 300}, true},  {{200, 350}, {90, 290}, true},   {{82, 288}, {238, 354}, true},
        {{100, 300}, {120, 300}, false}, {{100, 300}, {160, 300}, false}, // the trunk's middle
        {{100, 280}, {200, 300}, false}, {{100, 300}, {200, 360}, false}, // above and below the foot
        {{200, 300}, {210, 320}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::IsFellingSwipe(c.from, c.to), c.fells)
            << c.from.x << "," << c.from.y << " -> " << c.to.x;
}
} // namespace
