#pragma once
// The stack of room 3 as numbers: the x of each box, bottom (0) to top (4). A drag moves one box and
// every box above it sideways; the limits keep the moving boxes on the floor between the walls and
// each one close enough to the box below to stand on it.
#include <array>

class Room003BoxStack {
public:
    static constexpr int kCount = 5;
    static constexpr float kRightmost = 192; // the top box's place under the door
    static constexpr float kLeftmost = 32;
    static constexpr float kMaxOffset = 16; // a box further off the one below would fall
    static constexpr float kMinStair = 6;   // a smaller step is too narrow to jump on

    Room003BoxStack() { x.fill(kRightmost); }

    // The step dx of a drag on box `selected`, cut by the walls and by the box below it.
    float LimitStep(int selected, float dx) const;
    // Moves box `selected` and every box above it by dx (already limited).
    void Move(int selected, float dx);
    // Each box at least kMinStair right of the one below, the top box at kRightmost.
    bool IsStaircase() const;

    std::array<float, kCount> x;
};
