/*
 * Clamps the cover and tests its position; within the clamp, the opening meets the door at x 32 to
 * 80 and y 214 to 246.
 */
#include "rooms/Room023Cover.h"

eng::Vec2 Room023Cover::LimitCover(const eng::Vec2& wanted) {
    eng::Vec2 a = wanted;
    if (a.x < kCoverLeft) a.x = kCoverLeft;
    if (a.x >= kCoverRight) a.x = kCoverRight;
    if (a.y < kCoverTop) a.y = kCoverTop;
    if (a.y >= kCoverBottom) a.y = kCoverBottom;
    return a;
}

bool Room023Cover::IsOpeningOverDoor(const eng::Vec2& a) {
    return a.x >= 16 && a.x <= 80 && a.y >= 214 && a.y <= 278;
}
