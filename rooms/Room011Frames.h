#pragma once
// Room 11's rule as numbers (UI points): eight pieces, the left button's four (0..3) then the right
// button's (4..7); two frames of four slots each. A button is made once each of its pieces rests on
// the slot of its own frame that matches its number. Slots count 0..3 in the left frame, 4..7 in
// the right one; a piece dropped near a slot snaps to it unless another piece rests there.
#include "engine/core/Geometry.h"
#include <array>

class Room011Frames {
public:
    static constexpr int kPieceCount = 8;
    static constexpr int kSlotsPerFrame = 4;
    static constexpr float kSnapReach = 16;
    enum Frame { kLeft = 0, kRight = 1 };
    static constexpr int kNoSlot = -1;

    // For each piece, the slot it rests on exactly, or kNoSlot.
    using Placement = std::array<int, kPieceCount>;

    // Wall place s (0..7) where a shuffled piece starts.
    static eng::Vec2 WallSlot(int s);
    // Slot 0..7 of the two frames.
    static eng::Vec2 FrameSlot(int slot);
    // The first slot of the frame within kSnapReach of `ui` on both axes (inclusive), or kNoSlot.
    static int NearSlot(int frame, const eng::Vec2& ui);
    static bool IsTaken(const Placement& placement, int slot);
    // Each of the frame's own pieces rests on the slot of its number.
    static bool IsFrameComplete(int frame, const Placement& placement);
};
