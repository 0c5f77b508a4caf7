// Room 2's order: lift the sofa, take the first item, select it and open the box, take the second
// item, select it and open the door. Steps out of order do nothing.
#include "rooms/Room002Items.h"

#include <gtest/gtest.h>

namespace {
using R = Room002Items;

TEST(Room002Items, TheWholeOrderOpensTheDoor) {
    R r;
    r.TouchSofa();
    EXPECT_TRUE(r.HasMark());
    r.TouchSofa();
    EXPECT_EQ(r.GetSofa(), R::kSofaLifted);
    EXPECT_FALSE(r.HasMark());
    EXPECT_TRUE(r.TakeFirstItem());
    EXPECT_TRUE(r.TouchSlot());
    EXPECT_TRUE(r.TouchBox());
    EXPECT_EQ(r.GetFirstItem(), R::kItemUsed);
    EXPECT_EQ(r.GetBox(), R::kBoxOpened);
    EXPECT_FALSE(r.IsItemSelected()) << "used up with the box";
    EXPECT_TRUE(r.TakeSecondItem());
    EXPECT_TRUE(r.TouchSlot());
    EXPECT_TRUE(r.TouchDoor());
    EXPECT_EQ(r.GetSecondItem(), R::kItemUsed);
    EXPECT_FALSE(r.IsItemSelected());
    EXPECT_FALSE(r.TouchSlot()) << "nothing left to select";
}

TEST(Room002Items, TheSofaGoesRoundAndItsMarkDropsItBack) {
    R r;
    const R::SofaPose poses[] = {R::kSofaJolted, R::kSofaLifted, R::kSofaRest, R::kSofaJolted};
    for (R::SofaPose pose : poses) {
        r.TouchSofa();
        EXPECT_EQ(r.GetSofa(), pose);
    }
    r.TouchMark();
    EXPECT_EQ(r.GetSofa(), R::kSofaRest);
}

// Each wrong step from a given point in the order: none of them opens the box or the door.
TEST(Room002Items, StepsOutOfOrderDoNotOpenTheBoxOrTheDoor) {
    R r;
    EXPECT_FALSE(r.TakeFirstItem()) << "under the sofa at rest";
    r.TouchSofa();
    EXPECT_FALSE(r.TakeFirstItem()) << "the sofa only jolted";
    EXPECT_FALSE(r.TouchSlot()) << "nothing in the slot";
    EXPECT_FALSE(r.TouchBox()) << "no item";
    EXPECT_FALSE(r.TakeSecondItem()) << "the box is shut";
    EXPECT_FALSE(r.TouchDoor()) << "no item";
    r.TouchSofa();
    ASSERT_TRUE(r.TakeFirstItem());
    EXPECT_FALSE(r.TakeFirstItem()) << "taken once";
    EXPECT_FALSE(r.TouchBox()) << "in the slot but not selected";
    ASSERT_TRUE(r.TouchSlot());
    EXPECT_FALSE(r.TouchDoor()) << "the first item does not open the door";
    EXPECT_EQ(r.GetFirstItem(), R::kItemInSlot) << "and is not used up on it";
    ASSERT_TRUE(r.TouchBox());
    EXPECT_FALSE(r.TouchBox()) << "opened once";
    EXPECT_FALSE(r.TouchDoor()) << "the second item is still in the box";
    ASSERT_TRUE(r.TakeSecondItem());
    EXPECT_FALSE(r.TakeSecondItem()) << "taken once";
    EXPECT_FALSE(r.TouchDoor()) << "in the slot but not selected";
    ASSERT_TRUE(r.TouchSlot());
    ASSERT_TRUE(r.TouchSlot()); // selected and unselected again
    EXPECT_FALSE(r.TouchDoor());
    EXPECT_EQ(r.GetSecondItem(), R::kItemInSlot);
}
} // namespace
