// Room 9's sliding blocks: each block's axis and limits, and the only stacked arrangement.
#include "rooms/Room009SlideBlocks.h"

#include <gtest/gtest.h>

namespace {
using Blocks = Room009SlideBlocks;

// One row is a single Move of one block from a given arrangement, with the other two blocks as
// obstacles.
struct Case {
    const char* what;
    Blocks start;
    int block;
    eng::Vec2 step;
    eng::Vec2 end; // the moved block's position afterwards
};

TEST(Room009SlideBlocks, LimitsOfEachBlock) {
    const Blocks initial;
    // The positions are given in the order A, B, C. With A at 192 it is out of the rows at 224 and
    // 256, so B and C meet no limit but the column at x 144.
    const Blocks aUp({144, 192}, {272, 224}, {16, 256});
    const Blocks aLowBInColumn({144, 256}, {144, 224}, {16, 256});
    const Blocks aMid({144, 224}, {272, 224}, {16, 256});
    // Blocks in the column sit 32 apart, so A over B at 224 stops at 192, and A over C at 256
    // stops at 224. Beside A the gap is 28: C stops at 144 - 28 = 116 and B at 144 + 28 = 172.
    // That side limit depends on where the block starts: B from 172 is held, but from 174, 30
    // away, a step of -20 takes it to 154.
    const Case cases[] = {
        {"A moves up only, sideways ignored", initial, Blocks::kA, {30, -20}, {144, 236}},
        {"A stops at the top of its column", initial, Blocks::kA, {0, -100}, {144, 192}},
        {"A stops at the bottom of its column", aMid, Blocks::kA, {0, 50}, {144, 256}},
        {"B moves sideways only", initial, Blocks::kB, {-50, 30}, {222, 224}},
        {"B stops at the column", aUp, Blocks::kB, {-200, 0}, {144, 224}},
        {"B stops at the right end",
         Blocks({144, 192}, {260, 224}, {16, 256}),
         Blocks::kB,
         {40, 0},
         {272, 224}},
        {"C stops at the left end",
         Blocks({144, 192}, {272, 224}, {30, 256}),
         Blocks::kC,
         {-40, 0},
         {16, 256}},
        {"C stops at the column", aUp, Blocks::kC, {300, 0}, {144, 256}},
        {"B rests on A at its lowest: A cannot move up", aLowBInColumn, Blocks::kA, {0, -20}, {144, 256}},
        {"C beside A in its row stops at 116",
         Blocks({144, 256}, {144, 224}, {120, 256}),
         Blocks::kC,
         {20, 0},
         {116, 256}},
        {"C further than 28 from A is stopped only by the column",
         Blocks({144, 256}, {144, 224}, {100, 256}),
         Blocks::kC,
         {20, 0},
         {120, 256}},
        {"B beside A in B's row stops at 172",
         Blocks({144, 224}, {172, 224}, {16, 256}),
         Blocks::kB,
         {-20, 0},
         {172, 224}},
        {"B further than 28 from A is stopped only by the column",
         Blocks({144, 224}, {180, 224}, {16, 256}),
         Blocks::kB,
         {-30, 0},
         {150, 224}},
        {"B starting 30 off A: only the column stops it",
         Blocks({144, 224}, {174, 224}, {16, 256}),
         Blocks::kB,
         {-20, 0},
         {154, 224}},
        {"A under B in the column cannot rise past it",
         Blocks({144, 240}, {144, 224}, {16, 256}),
         Blocks::kA,
         {0, -10},
         {144, 256}},
        {"A above B in the column stops on it",
         Blocks({144, 192}, {144, 224}, {16, 256}),
         Blocks::kA,
         {0, 10},
         {144, 192}},
        {"A above C in the column stops on it",
         Blocks({144, 200}, {272, 224}, {144, 256}),
         Blocks::kA,
         {0, 40},
         {144, 224}},
        {"a bottom cut never lifts A",
         Blocks({144, 240}, {272, 224}, {144, 256}),
         Blocks::kA,
         {0, 5},
         {144, 240}},
    };
    for (const Case& c : cases) {
        // Moves a copy, since several rows start from the same arrangement.
        Blocks b = c.start;
        b.Move(c.block, c.step);
        EXPECT_FLOAT_EQ(b.Get(c.block).x, c.end.x) << c.what;
        EXPECT_FLOAT_EQ(b.Get(c.block).y, c.end.y) << c.what;
    }
}

// A has to leave the row at 256 before C can enter the column, and has to be above 224 before B
// closes the way up.
TEST(Room009SlideBlocks, AUpThenBLeftThenCRightStacksThem) {
    Blocks b;
    EXPECT_FALSE(b.IsStacked());
    b.MoveA(-64);
    b.MoveB(-128);
    EXPECT_FALSE(b.IsStacked());
    b.MoveC(128);
    EXPECT_TRUE(b.IsStacked());
    EXPECT_EQ(b.a.y, 192);
    EXPECT_EQ(b.b.y, 224);
    EXPECT_EQ(b.c.y, 256);
    // The stack holds: A is pinned between its top and B.
    b.MoveA(20);
    EXPECT_EQ(b.a.y, 192);
}

// B first, while A is low: B lies on A, A is stuck, C stops beside A. Sliding B away frees A.
TEST(Room009SlideBlocks, WrongOrderBlocksUntilUndone) {
    Blocks b;
    b.MoveB(-128);
    EXPECT_EQ(b.b.x, 144);
    b.MoveA(-30);
    EXPECT_EQ(b.a.y, 256);
    // Small steps matter here: C must come within 28 of A before A's side limit applies, and one
    // long step from further off would be stopped only by the column.
    for (int i = 0; i < 40; ++i) b.MoveC(4);
    EXPECT_EQ(b.c.x, 116);
    EXPECT_FALSE(b.IsStacked());
    b.MoveB(128);
    b.MoveA(-64);
    EXPECT_EQ(b.a.y, 192);
    b.MoveB(-128);
    // With A gone from the row, C needs 28 more to get from 116 to 144, which is 7 steps of 4; the
    // remaining 3 must leave it there.
    for (int i = 0; i < 10; ++i) b.MoveC(4);
    EXPECT_TRUE(b.IsStacked());
}

TEST(Room009SlideBlocks, FractionalStepsEndExactlyInTheColumn) {
    Blocks b;
    b.MoveA(-64);
    // B has 128 to go, so step 56 is the one that gets cut at the column (55 x 2.3 = 126.5), and
    // the last four must not move it on.
    for (int i = 0; i < 60; ++i) b.MoveB(-2.3f);
    for (int i = 0; i < 60; ++i) b.MoveC(2.7f);
    EXPECT_TRUE(b.IsStacked());
}
} // namespace
