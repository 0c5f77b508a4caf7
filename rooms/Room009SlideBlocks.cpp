/*
 * Moves one block along its axis and clamps it to stops worked out from where the other blocks
 * stand now. Since the stops depend on the current positions, the order of moves matters: from the
 * start, A has to rise to 192 before C can enter the column at 144.
 */
#include "rooms/Room009SlideBlocks.h"

#include <algorithm>
#include <cmath>

void Room009SlideBlocks::Move(int block, const eng::Vec2& step) {
    switch (block) {
    case kA:
        MoveA(step.y);
        break;
    case kB:
        MoveB(step.x);
        break;
    case kC:
        MoveC(step.x);
        break;
    default:
        break;
    }
}

// A block only counts as in A's way once it is already within a block's width of A's column.
void Room009SlideBlocks::MoveA(float dy) {
    // With B in the column at y 224 the stop is 224 + 32 = 256, so an A standing at 256 cannot
    // rise.
    const float top = (b.y < a.y && b.x - a.x < kWidth) ? b.y + kHeight : kTopY;
    float bottom = (a.y < b.y && b.x - a.x < kWidth) ? b.y - kHeight : kBottomY;
    // C in the column at y 256 stops A at 224; min keeps the higher of the two stops when B is
    // below A as well.
    if (a.y < c.y && a.x - c.x < kWidth) bottom = std::min(bottom, c.y - kHeight);
    float to = a.y + dy;
    if (to < top)
        to = top;
    else if (to > bottom)
        to = std::max(bottom, a.y);
    a.y = to;
}

void Room009SlideBlocks::MoveB(float dx) {
    // The <= matters: stopped at 144 + 28 = 172, B is exactly one width away, and a plain < would
    // free it to slide into A on the next step.
    const float left = (std::fabs(b.y - a.y) < kHeight && b.x - a.x <= kWidth) ? a.x + kWidth : kColumnX;
    float to = b.x + dx;
    if (to < left)
        to = left;
    else if (to > kRightX)
        to = std::max(kRightX, b.x);
    b.x = to;
}

void Room009SlideBlocks::MoveC(float dx) {
    // The mirror of B's stop: beside A, C halts at 144 - 28 = 116. Otherwise the clamp sets
    // exactly 144, which IsStacked compares with ==.
    const float right = (std::fabs(c.y - a.y) < kHeight && a.x - c.x <= kWidth) ? a.x - kWidth : kColumnX;
    float to = c.x + dx;
    if (to < kLeftX)
        to = kLeftX;
    else if (to >= right)
        to = right;
    c.x = to;
}
