/*
 * Answers the questions about the hanging light from plain coordinates, keeping no state of its
 * own.
 */
#include "rooms/Room004Light.h"

#include <cmath>

// From 250, a step of 10 ends at 256 and the rest of the drag is lost.
float Room004Light::Slide(float x, float dx) {
    float to = x + dx;
    if (to > kRightmost) to = kRightmost;
    if (to < kLeftmost) to = kLeftmost;
    return to;
}

bool Room004Light::IsOnHandle(const eng::Vec2& lightUI, const eng::Vec2& touchUI) {
    const eng::Vec2 h = Handle(lightUI);
    // The touch area is an open square around the handle: with the light at y 200 the handle is at
    // 68, and touches between y 44 and 92 count.
    return std::fabs(touchUI.x - h.x) < kHandleReach && std::fabs(touchUI.y - h.y) < kHandleReach;
}

bool Room004Light::IsAtDoor(float x, float doorX) {
    return std::fabs(x - doorX) < kDoorReach;
}

bool Room004Light::IsUnder(float playerX, float lightX) {
    // Whole points are compared, not distance: 100.1 and 100.9 match, while 99.9 and 100.1 do not.
    return static_cast<int>(playerX) == static_cast<int>(lightX);
}
