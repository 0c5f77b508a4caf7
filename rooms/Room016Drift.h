#pragma once
// Room 16's rule: no floor. Tilt gathers into the player's velocity, the room wraps around at its
// edges, the closed door is solid, and with it open the way out is drifting into the doorway.
#include "engine/core/Geometry.h"

class Room016Drift {
public:
    static constexpr float kRoomW = 288, kRoomH = 368;
    static constexpr float kMaxSpeed = 16;

    // Tilt gathers into the velocity (points per frame, y up), each axis kept within +-16.
    static void AddTilt(eng::Vec2& velocity, double x, double y);
    // After a move: wraps the UI position into the room and, while the door is closed, pushes the player
    // out of it along one axis, stopping the velocity on that axis.
    static eng::Vec2 WrapAndPush(eng::Vec2 ui, eng::Vec2& velocity, bool doorClosed, const eng::Vec2& doorUI);
    // The open door takes him once he is within 16 points of its centre (UI points).
    static bool IsInDoorway(const eng::Vec2& ui, const eng::Vec2& doorUI);
};
