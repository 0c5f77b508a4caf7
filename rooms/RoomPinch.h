#pragma once
// Two fingers on the glass: the gap between them and how it changed since the fingers' last move.
#include "engine/core/Geometry.h"
#include <optional>

class RoomPinch {
public:
    // The fingers' distance, each axis cut to whole points first.
    static float Gap(const eng::Vec2& a, const eng::Vec2& b);

    // The gap's change since the previous move; nothing on a pinch's first move, which only marks
    // where it starts (as does every move while the fingers touch).
    std::optional<float> Moved(float gap);
    // The fingers are lifted: the next move starts a new pinch.
    void Ended() { previous = 0; }

private:
    float previous = 0;
};
