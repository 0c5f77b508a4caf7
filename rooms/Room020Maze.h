#pragma once
// Room 20's rule: the mirror maze. The player walks the lower maze and the door the upper one, always
// the opposite way; both in the middle cell with the door open clears the room, one of them alone (or
// both with the door shut) starts it over.
#include "engine/core/Geometry.h"

class Room020Maze {
public:
    enum Outcome { kGoOn, kStartOver, kClear };

    // Maze values: 1 wall, 0 free, 2 the middle cell. Points are measured from the background's
    // top-left corner (UI point minus the room's corner); outside the map counts as wall.
    static int GetMapNo(const eng::Vec2& r);
    // The step a touch at `touchUI` asks of the player standing at `playerUI`: (0, 0) for none.
    static eng::Vec2 GetStepDirection(const eng::Vec2& playerUI, const eng::Vec2& touchUI);
    // Where the player (maze point) ends after step s; false when a wall stops it (nothing moves).
    static bool StepPlayer(eng::Vec2& r, const eng::Vec2& s);
    // The door's mirrored step: -s, or no move where a wall is in the way; never below the middle.
    static void StepDoor(eng::Vec2& rd, const eng::Vec2& s);
    // How many of the two pieces stand in the middle cell, from their UI centres.
    static int GetFadeoutPosCount(const eng::Vec2& doorUI, const eng::Vec2& playerUI);
    // What the count of pieces in the middle cell means.
    static Outcome Judge(int inMiddle, bool doorOpen);
};
