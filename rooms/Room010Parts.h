#pragma once
// Room 10's four parts as numbers (UI points): each part's size, its place in the row above the
// door, the room area a dragged part stays inside, and how near its place a dropped part snaps.
#include "engine/core/Geometry.h"
#include "rooms/RoomCorner.h"

class Room010Parts {
public:
    static constexpr int kCount = 4;
    static constexpr float kSnapReach = 24;
    // The area is the room picture, from its corner.
    static constexpr float kAreaLeft = room::kCorner.x, kAreaTop = room::kCorner.y;
    static constexpr float kAreaRight = 304, kAreaBottom = 416;

    // The part's place: its room position plus the room's corner.
    static eng::Vec2 GetCorrectPos(int part);
    // The part's size on screen (its atlas size at scale 2).
    static eng::Vec2 Size(int part);
    // Where a part centred at `centre` ends once its rectangle is kept inside the room area.
    static eng::Vec2 KeepInRoom(int part, const eng::Vec2& centre);
    // Within kSnapReach of its own place on both axes, inclusive.
    static bool IsNearPlace(int part, const eng::Vec2& centre);
};
