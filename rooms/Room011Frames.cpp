/*
 * Lays out the wall places and frame slots as grids and checks placements by number, piece n
 * belonging on slot n.
 */
#include "rooms/Room011Frames.h"

#include <algorithm>
#include <cmath>

eng::Vec2 Room011Frames::WallSlot(int s) {
    return eng::Vec2(float(88 + 48 * (s % 4)), float(144 + 48 * (s / 4)));
}

eng::Vec2 Room011Frames::FrameSlot(int slot) {
    const int left = slot < kSlotsPerFrame ? 48 : 240;
    // Slot 6 is index 2 of the right frame: column 0, row 1, so (240, 384).
    const int i = slot % kSlotsPerFrame;
    return eng::Vec2(float(left + 32 * (i % 2)), float(352 + 32 * (i / 2)));
}

int Room011Frames::NearSlot(int frame, const eng::Vec2& ui) {
    for (int i = 0; i < kSlotsPerFrame; ++i) {
        const int slot = frame * kSlotsPerFrame + i;
        const eng::Vec2 p = FrameSlot(slot);
        // Slots stand 32 points apart, so a point midway is within reach of two, and the lower
        // number wins.
        if (std::fabs(p.x - ui.x) <= kSnapReach && std::fabs(p.y - ui.y) <= kSnapReach) return slot;
    }
    return kNoSlot;
}

bool Room011Frames::IsTaken(const Placement& placement, int slot) {
    return std::find(placement.begin(), placement.end(), slot) != placement.end();
}

bool Room011Frames::IsFrameComplete(int frame, const Placement& placement) {
    for (int i = 0; i < kSlotsPerFrame; ++i) {
        const int piece = frame * kSlotsPerFrame + i;
        if (placement[piece] != piece) return false;
    }
    return true;
}
