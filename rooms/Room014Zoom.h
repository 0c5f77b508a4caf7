#pragma once
// Room 14's rule: the room is seen thirty-two times too large. Pinching shrinks it toward its real
// size, and the lone figure with it; spreading grows both back. Each stops for good once it reaches
// its smallest, and the door can be touched open only when the room is at its real size.
#include "rooms/RoomPinch.h"

class Room014Zoom {
public:
    static constexpr float kZoomStart = 32;
    static constexpr float kZoomEnd = 2;
    static constexpr float kFigureMin = 0.12f;
    static constexpr float kFigureMax = 2;

    // The two fingers moved, now `gap` points apart.
    void Pinch(float gap);
    void PinchEnded() { pinch.Ended(); }

    float GetZoom() const { return zoom; }
    float GetFigure() const { return figure; }
    bool IsDoorReachable() const { return zoom == kZoomEnd; }

private:
    RoomPinch pinch;
    float zoom = kZoomStart;
    float figure = kFigureMax;
};
