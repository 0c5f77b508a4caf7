/*
 * Measures the gap between two fingers and its change per move, with `previous` at 0 meaning no
 * pinch has started.
 */
#include "rooms/RoomPinch.h"

#include <cmath>

float RoomPinch::Gap(const eng::Vec2& a, const eng::Vec2& b) {
    // A difference of (3.9, 4.2) is cut to (3, 4) and gives 5.
    const float dx = std::floor(std::fabs(a.x - b.x));
    const float dy = std::floor(std::fabs(a.y - b.y));
    return std::sqrt(dx * dx + dy * dy);
}

std::optional<float> RoomPinch::Moved(float gap) {
    if (previous == 0) {
        previous = gap;
        return std::nullopt;
    }
    const float change = gap - previous;
    previous = gap;
    return change;
}
