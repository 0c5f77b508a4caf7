/*
 * Computes how far a drag may shift part of the box stack and whether the stack forms a staircase.
 * A drag step goes through LimitStep first, and Move then applies the result unchecked.
 */
#include "rooms/Room003BoxStack.h"

#include <algorithm>
#include <cmath>

float Room003BoxStack::LimitStep(int selected, float dx) const {
    if (selected < 0 || selected >= kCount) return 0;
    float right = x[selected], left = x[selected];
    for (int k = selected; k < kCount; ++k) {
        right = std::max(right, x[k]);
        left = std::min(left, x[k]);
    }
    // The outermost moving box decides: at 190, a step of 5 is cut to 2. The max with 0 keeps a
    // box already past the wall from being pushed back.
    if (right + dx > kRightmost) dx = std::max(kRightmost - right, 0.0f);
    if (left + dx < kLeftmost) dx = std::min(kLeftmost - left, 0.0f);
    // Too large an offset cancels the step instead of shortening it: from 180 over 192, a step of
    // -6 would give 18, so nothing moves. Boxes above need no test, as they shift together.
    if (selected > 0 && std::fabs(x[selected] + dx - x[selected - 1]) > kMaxOffset) dx = 0;
    return dx;
}

void Room003BoxStack::Move(int selected, float dx) {
    if (selected < 0) return;
    for (int k = selected; k < kCount; ++k) x[k] += dx;
}

bool Room003BoxStack::IsStaircase() const {
    // With the top at 192 and stairs of at least 6, the bottom box can stand no further right than
    // 168.
    if (x[kCount - 1] < kRightmost) return false;
    for (int k = 0; k + 1 < kCount; ++k)
        if (x[k + 1] - x[k] < kMinStair) return false;
    return true;
}
