// Room 3's stack: how far a drag may move the boxes, and when the stack counts as a staircase.
#include "rooms/Room003BoxStack.h"

#include <gtest/gtest.h>

namespace {
// Takes the x positions from box 0 at the bottom to box 4 at the top, so a table row reads from
// the base up.
Room003BoxStack Stack(float x0, float x1, float x2, float x3, float x4) {
    Room003BoxStack s;
    s.x = {x0, x1, x2, x3, x4};
    return s;
}

struct StepCase {
    const char* what;
    Room003BoxStack stack;
    // Index of the lowest box that moves: the boxes above it go along, those below stay. -1
    // selects none.
    int selected;
    float dx;
    float allowed;
};

TEST(Room003BoxStack, DragStepLimits) {
    // Two rules act in turn. A wall shortens the step: a box at 188 asked for 10 gets 192 - 188 =
    // 4. The offset rule drops the step whole if the selected box would end more than 16 from the
    // box below. The order matters: 190 + 30 is first cut to 192, only 12 from the box at 180,
    // while the uncut 220 would be 40 away and the step lost.
    const StepCase cases[] = {
        {"the whole stack moves left freely", Stack(192, 192, 192, 192, 192), 0, -40, -40},
        {"nothing passes the right wall", Stack(192, 192, 192, 192, 192), 0, 5, 0},
        {"the rightmost moving box stops exactly at the wall", Stack(150, 160, 170, 180, 188), 0, 10, 4},
        {"the top box at the wall holds the whole stack", Stack(100, 110, 120, 130, 192), 0, 10, 0},
        {"a box left behind does not stop the rest", Stack(180, 170, 175, 178, 182), 1, 10, 10},
        {"the leftmost moving box stops exactly at the left wall", Stack(40, 50, 60, 70, 80), 0, -20, -8},
        {"a stack already at the left wall stays", Stack(32, 40, 48, 56, 64), 0, -5, 0},
        {"16 off the box below is still allowed", Stack(150, 150, 150, 150, 150), 1, 16, 16},
        {"more than 16 off the box below: the step is dropped", Stack(150, 150, 150, 150, 150), 1, 16.5f, 0},
        {"the offset rule works leftwards too", Stack(150, 140, 140, 140, 140), 1, -7, 0},
        {"the top box alone obeys the box below", Stack(150, 160, 170, 180, 190), 4, 2, 2},
        {"the wall cut comes before the offset rule", Stack(150, 160, 170, 180, 190), 4, 30, 2},
        {"box 0 has no box below", Stack(100, 100, 100, 100, 100), 0, 50, 50},
        {"no box selected moves nothing", Stack(100, 100, 100, 100, 100), -1, 10, 0},
    };
    for (const StepCase& c : cases) EXPECT_FLOAT_EQ(c.stack.LimitStep(c.selected, c.dx), c.allowed) << c.what;
}

TEST(Room003BoxStack, MoveCarriesTheBoxesAbove) {
    Room003BoxStack s = Stack(150, 160, 170, 180, 190);
    s.Move(2, -4);
    EXPECT_EQ(s.x, (std::array<float, 5>{150, 160, 166, 176, 186}));
    s.Move(0, 2);
    EXPECT_EQ(s.x, (std::array<float, 5>{152, 162, 168, 178, 188}));
}

// A cut to the wall lands exactly on it, so the staircase test (x at least 192) can pass.
TEST(Room003BoxStack, CutToTheWallLandsExactly) {
    Room003BoxStack s = Stack(150, 160, 170, 180, 191.7f);
    const float dx = s.LimitStep(4, 3.1f);
    s.Move(4, dx);
    // Compared exactly, without the tolerance of EXPECT_FLOAT_EQ: a top box one rounding short of
    // 192 would fail the staircase rule.
    EXPECT_EQ(s.x[4], 192.0f);
    Room003BoxStack left = Stack(33.3f, 40, 48, 56, 64);
    left.Move(0, left.LimitStep(0, -9.9f));
    EXPECT_EQ(left.x[0], 32.0f);
}

struct StairCase {
    const char* what;
    Room003BoxStack stack;
    bool staircase;
};

TEST(Room003BoxStack, StaircaseRule) {
    // A staircase needs the top box at 192 and each box at least 6 to the right of the one below.
    // The starting stack meets the first condition but its steps are 0; 170 to 165 is a step of
    // -5, which fails although the top box is at the wall.
    const StairCase cases[] = {
        {"steps of 10 up to the wall", Stack(152, 162, 172, 182, 192), true},
        {"steps of exactly 6", Stack(168, 174, 180, 186, 192), true},
        {"steps of 16, the widest", Stack(128, 144, 160, 176, 192), true},
        {"one step of 5", Stack(153, 163, 168, 182, 192), false},
        {"top box short of the wall", Stack(150, 160, 170, 180, 191.9f), false},
        {"the starting stack", Stack(192, 192, 192, 192, 192), false},
        {"a step back to the left", Stack(160, 170, 165, 180, 192), false},
        {"falling to the right", Stack(192, 186, 180, 174, 168), false},
    };
    for (const StairCase& c : cases) EXPECT_EQ(c.stack.IsStaircase(), c.staircase) << c.what;
}
} // namespace
