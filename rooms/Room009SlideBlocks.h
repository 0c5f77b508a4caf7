#pragma once
// Room 9's three sliding blocks as numbers, in room points (screen minus the room's corner, y down): A slides
// up and down in the middle column, B sideways on the middle row, C sideways on the bottom row, and each
// stops against the others. Blocks are kWidth x kHeight points.
#include "engine/core/Geometry.h"
#include "rooms/RoomCorner.h"

class Room009SlideBlocks {
public:
    static constexpr float kWidth = 28, kHeight = 32;
    static constexpr float kColumnX = 144; // the middle column, under the door
    static constexpr float kTopY = 192, kBottomY = 256;
    static constexpr float kRightX = 272, kLeftX = 16;

    enum Block { kA = 0, kB = 1, kC = 2, kCount = 3 };

    Room009SlideBlocks() = default;
    Room009SlideBlocks(eng::Vec2 a_, eng::Vec2 b_, eng::Vec2 c_) : a(a_), b(b_), c(c_) {}

    // Moves one block by a drag step (room points); the block keeps its own axis and its limits.
    void Move(int block, const eng::Vec2& step);
    void MoveA(float dy);
    void MoveB(float dx);
    void MoveC(float dx);
    // All three stand in the middle column.
    bool IsStacked() const { return a.x == kColumnX && b.x == kColumnX && c.x == kColumnX; }

    const eng::Vec2& Get(int block) const { return block == kA ? a : block == kB ? b : c; }
    static eng::Vec2 ToScreen(const eng::Vec2& room) {
        return {room.x + room::kCorner.x, room.y + room::kCorner.y};
    }

    eng::Vec2 a{144, 256};
    eng::Vec2 b{272, 224};
    eng::Vec2 c{16, 256};
};
