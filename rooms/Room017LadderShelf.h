#pragma once
// Room 17's rule: the hanging ladder is pulled down and the shelf slid left, each within its travel;
// the way out needs the door open, the ladder fully down and the shelf fully left, meeting it.
#include "engine/core/Geometry.h"

class Room017LadderShelf {
public:
    // Travel limits, in points from the room's top-left corner: the ladder's centre y and the shelf's
    // centre x.
    static constexpr float kLadderTop = -119, kLadderBottom = 153;
    static constexpr float kShelfLeft = 120, kShelfRight = 232;

    // Where a drag step that would take them to `wanted` leaves them.
    static float LimitLadderY(float wanted);
    static float LimitShelfX(float wanted);
    // The way out is open once the door is open, the ladder is fully down and the shelf fully left.
    static bool IsWayOut(int doorOpened, const eng::Vec2& ladderUI, const eng::Vec2& shelfUI);
};
