// Room 11's frames: a button is made only from its own four pieces, each on the slot of its number.
#include "rooms/Room011Frames.h"

#include <gtest/gtest.h>

namespace {
using F = Room011Frames;
constexpr int kNone = F::kNoSlot;

TEST(Room011Frames, AButtonIsMadeOnlyFromItsOwnPiecesInTheirOwnSlots) {
    const struct {
        // The index is the piece and the value is the slot it rests on, or kNone while it is on no
        // slot. Pieces and slots 0 to 3 belong to the left frame, 4 to 7 to the right, so a frame
        // is complete when each of its four entries equals its own index.
        F::Placement placement;
        bool left, right;
        const char* what;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, true, true, "every piece on its slot"},
        {{0, 1, 2, 3, kNone, kNone, kNone, kNone}, true, false, "left only"},
        {{kNone, kNone, kNone, kNone, 4, 5, 6, 7}, false, true, "right only"},
        {{1, 0, 2, 3, 4, 5, 7, 6}, false, false, "two pieces swapped in each frame"},
        {{0, 1, 2, kNone, 4, 5, 6, kNone}, false, false, "the last piece missing"},
        {{4, 5, 6, 7, 0, 1, 2, 3}, false, false, "each button's pieces in the other frame"},
        {{0, 1, 2, 7, 4, 5, 6, 3}, false, false, "the fourth pieces swapped across the frames"},
        {{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, false, false, "all on the wall"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(F::IsFrameComplete(F::kLeft, c.placement), c.left) << c.what;
        EXPECT_EQ(F::IsFrameComplete(F::kRight, c.placement), c.right) << c.what;
    }
}

// Slots lie 32 points apart, and the reach of 16 is taken on each axis separately: (64, 368) is 16
// off both ways, about 22.6 in a straight line, and still snaps. The right frame answers with 4 to
// 7, the same numbers a Placement holds.
TEST(Room011Frames, ADroppedPieceSnapsToTheNearSlotOfTheFrameWithinReach) {
    const struct {
        int frame;
        eng::Vec2 at;
        int slot;
    } cases[] = {
        {F::kLeft, {48, 352}, 0},       {F::kLeft, {80, 352}, 1},   {F::kLeft, {48, 384}, 2},
        {F::kLeft, {80, 384}, 3},       {F::kRight, {240, 352}, 4}, {F::kRight, {272, 384}, 7},
        {F::kLeft, {64, 368}, 0},      // 16 off both slots 0 and 3: the first slot wins, reach inclusive
        {F::kLeft, {48, 335}, kNone},  // 17 above
        {F::kLeft, {240, 352}, kNone}, // the right frame's slot, asked of the left frame
        {F::kRight, {160, 368}, kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(F::NearSlot(c.frame, c.at), c.slot) << c.at.x << "," << c.at.y;
}

TEST(Room011Frames, ASlotIsTakenWhileAnyPieceRestsOnIt) {
    // Piece 1 rests on slot 5 and piece 7 on slot 0. Slot 1 is free although entry 1 is filled, so
    // the search must go through the values and not look up the slot as an index.
    const F::Placement p{kNone, 5, kNone, kNone, kNone, kNone, kNone, 0};
    EXPECT_TRUE(F::IsTaken(p, 0));
    EXPECT_TRUE(F::IsTaken(p, 5));
    EXPECT_FALSE(F::IsTaken(p, 1));
    EXPECT_FALSE(F::IsTaken(p, 4));
}
} // namespace
