/*
 * Drift arithmetic on a position and velocity the caller holds.
 */
#include "rooms/Room016Drift.h"

#include <algorithm>
#include <cmath>

void Room016Drift::AddTilt(eng::Vec2& v, double x, double y) {
    // A NaN would pass through the clamp and stay in the velocity.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    v.x = std::clamp(v.x + static_cast<float>(x * 0.125), -kMaxSpeed, kMaxSpeed);
    v.y = std::clamp(v.y + static_cast<float>(y * 0.125), -kMaxSpeed, kMaxSpeed);
}

eng::Vec2 Room016Drift::WrapAndPush(eng::Vec2 p, eng::Vec2& v, bool doorClosed, const eng::Vec2& door) {
    // The bounds lie one room size apart (304 - 16 = 288), so x 310 comes back in at 22.
    if (p.x < 16) p.x += kRoomW;
    if (p.x >= 304) p.x -= kRoomW;
    if (p.y < 48) p.y += kRoomH;
    if (p.y >= 416) p.y -= kRoomH;
    if (!doorClosed) return p;
    const float ddx = door.x - p.x, ddy = door.y - p.y;
    if (std::fabs(ddx) >= 27 || std::fabs(ddy) >= 36) return p;
    // Push out along the axis with the larger offset: offsets of 20 and 5 move x only, and y keeps
    // its speed.
    if (std::fabs(ddx) > std::fabs(ddy)) {
        p.x = ddx < 0 ? door.x + 27 : door.x - 27;
        v.x = 0;
    } else {
        p.y = ddy < 0 ? door.y + 36 : door.y - 36;
        v.y = 0;
    }
    return p;
}

bool Room016Drift::IsInDoorway(const eng::Vec2& ui, const eng::Vec2& door) {
    return std::hypot(door.x - ui.x, door.y - ui.y) < 16;
}
