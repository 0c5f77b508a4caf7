#pragma once
// Room 25's rule: the game piece dragged within the room's walls and dropped on the stand switches the
// screen on. Spreading two fingers then zooms into the screen, and the room around it grows with it,
// until the screen's room is the real one; only then can its door be touched open.
#include "engine/core/Geometry.h"
#include "rooms/RoomPinch.h"

class Room025Zoom {
public:
    static constexpr float kScreenScaleSmall = 0.54f;
    static constexpr float kScreenScaleFull = 2;
    static constexpr float kRoomPictureScale = 2;

    // Where a drag that would take the piece to `wanted` (room points) leaves it.
    static eng::Vec2 LimitPiece(const eng::Vec2& wanted);
    // Dropped at `pieceUI`, the piece stands on the stand and switches the screen on.
    static bool IsOnStand(const eng::Vec2& pieceUI);

    // The screen's scale after the fingers' gap changed by `change` points.
    static float ZoomedScale(float scale, float change);
    // The two fingers moved, now `gap` points apart.
    void Spread(float gap);
    void SpreadEnded() { pinch.Ended(); }

    float GetScreenScale() const { return screen; }
    float GetRoomPictureScale() const { return roomPicture; }
    bool IsDoorReachable() const { return screen == kScreenScaleFull; }

private:
    RoomPinch pinch;
    float screen = kScreenScaleSmall;
    float roomPicture = kRoomPictureScale;
};
