/*
 * Picks one of four gravities from a tilt sample and moves the player one frame along it. Each
 * gravity tests a probe on the player's leading side against its own wall list, and a touched wall
 * sets his resting place. Nothing is kept between calls, so the caller holds the position and the
 * current gravity.
 */
#include "rooms/Room007Gravity.h"

#include <cmath>
#include <cstddef>

namespace {

struct Wall {
    float x, y, w, h;
};
// Each gravity has its own walls, in room coordinates (UI points minus the room's corner).
const Wall kWallsDown[] = {
    {80, 80, 144, 16}, {30, 336, 52, 16}, {96, 256, 160, 16}, {144, 144, 16, 16}, {160, 192, 50, 16}};
const Wall kWallsLeft[] = {{16, 32, 16, 306}, {80, 96, 16, 160}, {144, 144, 16, 48}, {208, 80, 16, 128}};
const Wall kWallsUp[] = {{32, 16, 224, 16}, {96, 80, 112, 16}, {144, 192, 80, 16}};
const Wall kWallsRight[] = {{80, 80, 16, 256}, {144, 144, 16, 64}, {208, 96, 16, 96}, {256, 32, 16, 224}};

// Rectangles sharing only an edge count as touching.
bool Overlaps(const Wall& a, const Wall& b) {
    // The inclusive edges keep a resting player landed: his probe then ends exactly on the wall's
    // face and must still touch it.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

template <std::size_t N> const Wall* FirstTouching(const Wall (&walls)[N], const Wall& probe) {
    for (const Wall& w : walls)
        if (Overlaps(w, probe)) return &w;
    return nullptr;
}
} // namespace

int Room007Gravity::WantedGravity(double x, double y) {
    // The y axis is tested first and wins a diagonal: (0.8, 0.6) gives kUp. A tilt of exactly 0.5
    // or less on both axes falls through to kDown.
    if (y > 0.5) return kUp;
    if (y < -0.5) return kDown;
    if (x > 0.5) return kRightWall;
    if (x < -0.5) return kLeftWall;
    return kDown;
}

bool Room007Gravity::Fall(int g, float speed, eng::Vec2& c) {
    const Wall* hit = nullptr;
    switch (g) {
    case kDown: {
        const Wall probe{c.x - 11, c.y, 22, 16};
        c.y += speed;
        // With the wall at y 336 and speed 4, a centre at 318 probes down to 334 and moves to 322;
        // the next frame's probe reaches 338, and the centre is set to 320.
        if ((hit = FirstTouching(kWallsDown, probe))) c.y = hit->y - 16;
        break;
    }
    case kLeftWall: {
        const Wall probe{c.x - 16, c.y - 11, 16, 22};
        c.x -= speed;
        // The 32 is the wall's 16-point thickness plus the 16 points from the player's centre to
        // his feet.
        if ((hit = FirstTouching(kWallsLeft, probe))) c.x = hit->x + 32;
        break;
    }
    case kUp: {
        const Wall probe{c.x - 11, c.y - 16, 22, 16};
        c.y -= speed;
        if ((hit = FirstTouching(kWallsUp, probe))) c.y = hit->y + 32;
        break;
    }
    default: {
        const Wall probe{c.x + 8, c.y - 11, 8, 22};
        c.x += speed;
        if ((hit = FirstTouching(kWallsRight, probe))) c.x = hit->x - 16;
        break;
    }
    }
    return hit != nullptr;
}

bool Room007Gravity::IsInFrontOfDoor(const eng::Vec2& playerUI, const eng::Vec2& doorUI) {
    return static_cast<int>(playerUI.y - doorUI.y) == 2 && std::fabs(playerUI.x - doorUI.x) <= 8;
}
