#pragma once
// The browser's device motion (accelerationIncludingGravity: m/s^2 in the device's natural axes, the
// push that holds the device up, so an upright phone reads y = +9.8) as the game's sample: the direction
// of gravity in g, in the axes of the screen as the player sees it (x to its right edge, y to its top
// edge, z out of it). The screen turns with the page's orientation angle: 90 when the device lies on its
// left side with the page drawn upright for the player, 180 upside down, 270 (or -90) on its right side.
#include "engine/input/Touch.h"

#include <cmath>

namespace web {

inline constexpr double kStandardGravity = 9.80665;

inline eng::Acceleration MotionToGameSample(double ax, double ay, double az, int orientationAngle) {
    // Into the screen's axes: the screen is the device turned by the angle (counterclockwise).
    const int angle = ((orientationAngle % 360) + 360) % 360;
    double sx = ax, sy = ay;
    switch (angle) {
    case 90:
        sx = -ay;
        sy = ax;
        break;
    case 180:
        sx = -ax;
        sy = -ay;
        break;
    case 270:
        sx = ay;
        sy = -ax;
        break;
    default:
        break;
    }
    eng::Acceleration out;
    out.x = -sx / kStandardGravity;
    out.y = -sy / kStandardGravity;
    out.z = -az / kStandardGravity;
    return out;
}

} // namespace web
