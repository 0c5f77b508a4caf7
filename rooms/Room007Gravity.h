#pragma once
// Room 7's rule: a gravity maze. The tip of the phone picks one of four gravities, the player falls
// along it until a wall of that gravity's own set stops him, and the way out is the ledge in front
// of the door, stood on upright.
#include "engine/core/Geometry.h"

class Room007Gravity {
public:
    // Gravity directions are the player's quarter turns: feet down, left, up, right.
    enum Gravity { kDown = 0, kLeftWall = 1, kUp = 2, kRightWall = 3 };

    // The gravity a sample asks for (components in g).
    static int WantedGravity(double x, double y);
    // One frame of falling: moves `centre` (room coordinates) by `speed` along gravity `g` and rests it
    // on the first wall the probe (taken before the move) touches. Returns whether he is landed.
    static bool Fall(int g, float speed, eng::Vec2& centre);
    // Standing on the door's ledge: two points below its centre (cut to whole points) and at most 8
    // points beside it. Both in UI points.
    static bool IsInFrontOfDoor(const eng::Vec2& playerUI, const eng::Vec2& doorUI);
};
