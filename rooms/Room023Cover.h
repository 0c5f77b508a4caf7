#pragma once
// Room 23's rule: the huge cover slides within its box, and the door can be opened only while the
// cover's opening lies over it.
#include "engine/core/Geometry.h"

class Room023Cover {
public:
    // The cover's box, relative to the room's top-left corner.
    static constexpr float kCoverLeft = 32, kCoverRight = 256, kCoverTop = 0, kCoverBottom = 246;

    // The cover's position after a drag step, relative to the room's top-left corner, kept in limits.
    static eng::Vec2 LimitCover(const eng::Vec2& wanted);
    // Whether the cover's opening lies over the door (cover position relative to the corner).
    static bool IsOpeningOverDoor(const eng::Vec2& cover);
};
