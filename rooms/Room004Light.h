#pragma once
// The rules of room 4's hanging light as numbers (UI points): how far its rail lets it slide, where
// its handle is, when it hangs over the door and when the player stands under it.
#include "engine/core/Geometry.h"

class Room004Light {
public:
    static constexpr float kLeftmost = 64, kRightmost = 256;
    static constexpr float kHandleAbove = 132; // the handle, above the light's centre
    static constexpr float kHandleReach = 24;
    static constexpr float kDoorReach = 8;

    // The light's x after a drag step dx from x, kept on the rail.
    static float Slide(float x, float dx);
    static eng::Vec2 Handle(const eng::Vec2& lightUI) { return {lightUI.x, lightUI.y - kHandleAbove}; }
    static bool IsOnHandle(const eng::Vec2& lightUI, const eng::Vec2& touchUI);
    // Within kDoorReach of the door's x, exclusive.
    static bool IsAtDoor(float x, float doorX);
    // Both x cut to whole points are the same.
    static bool IsUnder(float playerX, float lightX);
};
