/*
 * Walks two pieces over one map, the door mirroring the player. StepPlayer and StepDoor look up
 * the target cell through GetMapNo and change the position in place; GetFadeoutPosCount measures
 * both pieces from the middle, and Judge turns that count into an outcome. Steps work in maze
 * points, the distance test in UI points.
 */
#include "rooms/Room020Maze.h"

#include "rooms/RoomCorner.h"
#include <algorithm>
#include <cmath>

namespace {
const eng::Vec2 kMiddle(144, 184); // the middle point, maze coordinates
constexpr float kMiddleLine = 184; // the lower maze's rows start 16 points further down
constexpr int kColumns = 9;
constexpr int kRows = 11;

// Rows 1..4 are the door's maze, rows 6..9 the player's; row 5 holds the middle cell.
const int kMap[kRows][kColumns] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1, 0, 1},
    {1, 1, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1},
    {1, 0, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 0, 0, 1},
    {1, 0, 1, 0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
};

bool InBox(const eng::Vec2& p, float x0, float x1, float y0, float y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
} // namespace

int Room020Maze::GetMapNo(const eng::Vec2& r) {
    // Closing the 16-point shift makes the middle row 48 points high: y 176 stays 176 and y 192
    // becomes 176, both row 5.
    const float y = r.y >= kMiddleLine ? r.y - 16 : r.y;
    // The casts below truncate toward zero, so -5 would otherwise read as column 0.
    if (r.x < 0 || y < 0) return 1;
    const int column = static_cast<int>(r.x / 32);
    const int row = static_cast<int>(y / 32);
    if (column >= kColumns || row >= kRows) return 1;
    return kMap[row][column];
}

eng::Vec2 Room020Maze::GetStepDirection(const eng::Vec2& p, const eng::Vec2& t) {
    eng::Vec2 s(0, 0);
    if (InBox(t, p.x - 16, p.x + 16, p.y + 16, p.y + 48)) s = eng::Vec2(0, 32);
    if (InBox(t, p.x - 48, p.x - 16, p.y - 16, p.y + 16)) s = eng::Vec2(-32, 0);
    if (InBox(t, p.x - 16, p.x + 16, p.y - 48, p.y - 16)) s = eng::Vec2(0, -32);
    // The boxes share their edges and the last match wins: a touch 16 right and 16 below steps
    // right.
    if (InBox(t, p.x + 16, p.x + 48, p.y - 16, p.y + 16)) s = eng::Vec2(32, 0);
    return s;
}

bool Room020Maze::StepPlayer(eng::Vec2& r, const eng::Vec2& s) {
    if (GetMapNo(eng::Vec2(r.x + s.x, r.y + s.y)) == 1) return false;
    // From y 192 in the middle column a step up reaches 160, still the middle cell, and is held at
    // 184.
    r = eng::Vec2(r.x + s.x, std::max(r.y + s.y, kMiddleLine));
    return true;
}

void Room020Maze::StepDoor(eng::Vec2& rd, const eng::Vec2& s) {
    eng::Vec2 sd(-s.x, -s.y);
    // A blocked door stays put without holding the player back, so their mirrored positions can
    // drift apart.
    if (GetMapNo(eng::Vec2(rd.x + sd.x, rd.y + sd.y)) == 1) sd = eng::Vec2(0, 0);
    rd = eng::Vec2(rd.x + sd.x, std::min(rd.y + sd.y, kMiddleLine));
}

int Room020Maze::GetFadeoutPosCount(const eng::Vec2& doorUI, const eng::Vec2& playerUI) {
    auto distance = [](const eng::Vec2& ui) {
        const float dx = ui.x - room::kCorner.x - kMiddle.x;
        const float dy = ui.y - room::kCorner.y - kMiddle.y;
        // Truncation widens the limits below: 8.9 still counts as 8.
        return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    };
    return (distance(doorUI) <= 12 ? 1 : 0) + (distance(playerUI) <= 8 ? 1 : 0);
}

Room020Maze::Outcome Room020Maze::Judge(int inMiddle, bool doorOpen) {
    if (inMiddle == 2 && doorOpen) return kClear;
    return inMiddle >= 1 ? kStartOver : kGoOn;
}
