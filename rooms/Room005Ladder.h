#pragma once
// Room 5's rule: the right ladder slides along the floor between its start and the ledge; the way out
// needs the door open and the ladder pushed against the ledge.
class Room005Ladder {
public:
    // The ladder's centre x in UI points: its travel and the place that counts as against the ledge.
    static constexpr float kLeft = 208, kRight = 288;
    static constexpr float kPlaced = 210;

    // Where a drag step that would take the ladder to `wanted` leaves it.
    static float LimitX(float wanted);
    static bool IsWayOut(bool doorOpen, float ladderX) { return doorOpen && ladderX <= kPlaced; }
};
