/*
 * Answers where a part belongs, how big it is and where a drag may leave it, from two tables
 * indexed by part number.
 */
#include "rooms/Room010Parts.h"

#include <cmath>

namespace {
const eng::Vec2 kRoomPlace[Room010Parts::kCount] = {{82, 64}, {126, 59}, {164, 64}, {204, 64}};
const eng::Vec2 kAtlasSize[Room010Parts::kCount] = {{10, 12}, {10, 7}, {12, 12}, {8, 10}};

// Tests the part's edges, not its centre: part 0 is 20 wide, so a centre x of 300 would reach 310,
// past 304, and comes back to 294.
float KeepBetween(float centre, float half, float low, float high) {
    if (centre - half < low) return low + half;
    if (centre + half > high) return high - half;
    return centre;
}
} // namespace

eng::Vec2 Room010Parts::GetCorrectPos(int part) {
    return {kRoomPlace[part].x + room::kCorner.x, kRoomPlace[part].y + room::kCorner.y};
}

eng::Vec2 Room010Parts::Size(int part) {
    return {kAtlasSize[part].x * 2, kAtlasSize[part].y * 2};
}

eng::Vec2 Room010Parts::KeepInRoom(int part, const eng::Vec2& centre) {
    const eng::Vec2 size = Size(part);
    return {KeepBetween(centre.x, size.x / 2, kAreaLeft, kAreaRight),
            KeepBetween(centre.y, size.y / 2, kAreaTop, kAreaBottom)};
}

bool Room010Parts::IsNearPlace(int part, const eng::Vec2& centre) {
    const eng::Vec2 place = GetCorrectPos(part);
    // The reach is a square, so a part 24 points off on both axes still counts.
    return std::fabs(place.x - centre.x) <= kSnapReach && std::fabs(place.y - centre.y) <= kSnapReach;
}
