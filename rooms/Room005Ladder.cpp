/*
 * Cuts a wanted ladder x to 208..288, so 300 gives 288.
 */
#include "rooms/Room005Ladder.h"

float Room005Ladder::LimitX(float wanted) {
    float x = wanted;
    if (x < kLeft) x = kLeft;
    if (x >= kRight) x = kRight;
    return x;
}
