// The mirror maze's step rule, from the maze values up to the solution.
#include "rooms/Room020Maze.h"

#include <gtest/gtest.h>
#include <map>
#include <queue>
#include <set>
#include <tuple>

namespace {
const eng::Vec2 kUp(0, -32), kDown(0, 32), kLeft(-32, 0), kRight(32, 0);
const eng::Vec2 kPlayerStart(47, 320); // maze coordinates
const eng::Vec2 kDoorStart(240, 44);
const eng::Vec2 kOrigin(16, 48);

eng::Vec2 ToScreen(const eng::Vec2& r) {
    return eng::Vec2(r.x + kOrigin.x, r.y + kOrigin.y);
}

TEST(Room20Map, CellsOfTheTwoMazesAndTheShiftedLowerRows) {
    struct Case {
        eng::Vec2 r;
        int value;
    } cases[] = {
        {{47, 320}, 0},  // the player's start, cell (1, 9)
        {{240, 44}, 0},  // the door's start, cell (7, 1)
        {{143, 192}, 2}, // the middle from below: y 192 counts as 176 (row 5)
        {{144, 172}, 2}, // the middle from above
        {{143, 207}, 2}, // the lower edge of the tall middle row
        {{143, 208}, 0}, // row 6 starts 16 points later than 192
        {{143, 183}, 2}, // just above the line, unshifted
        {{111, 192}, 1}, // beside the middle
        {{47, 288}, 0},  // cell (1, 8)
        {{79, 320}, 1},  // cell (2, 9)
        {{5, 5}, 1},     // the outer wall
        {{-1, 100}, 1},  // outside the map counts as wall
        {{300, 100}, 1}, {{100, 400}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Room020Maze::GetMapNo(c.r), c.value) << c.r.x << "," << c.r.y;
}

TEST(Room20Steps, TheSquareBesideThePlayerPicksTheStep) {
    const eng::Vec2 p(63, 368);
    struct Case {
        eng::Vec2 touch;
        eng::Vec2 step;
    } cases[] = {
        {{63, 400}, kDown},   {{31, 368}, kLeft},  {{63, 336}, kUp},
        {{95, 368}, kRight},  {{63, 368}, {0, 0}}, // on the player
        {{120, 368}, {0, 0}},                      // too far right
        {{95, 336}, {0, 0}}, // diagonal corner: above ends at x 79, right starts at y 352
        {{79, 352}, kRight}, // the right square's top-left corner
        {{31, 320}, {0, 0}}, // diagonal, outside every square
    };
    for (const Case& c : cases) {
        eng::Vec2 s = Room020Maze::GetStepDirection(p, c.touch);
        EXPECT_EQ(s.x, c.step.x) << c.touch.x << "," << c.touch.y;
        EXPECT_EQ(s.y, c.step.y) << c.touch.x << "," << c.touch.y;
    }
}

TEST(Room20Steps, AWallStopsThePlayerAndNeitherPieceMoves) {
    eng::Vec2 r = kPlayerStart;
    EXPECT_FALSE(Room020Maze::StepPlayer(r, kRight)); // (2, 9) is a wall
    EXPECT_EQ(r.x, 47);
    EXPECT_EQ(r.y, 320);
    EXPECT_FALSE(Room020Maze::StepPlayer(r, kDown));
    EXPECT_TRUE(Room020Maze::StepPlayer(r, kUp));
    EXPECT_EQ(r.y, 288);
}

TEST(Room20Steps, TheDoorMirrorsTheStepOrStaysWhereOnlyItIsBlocked) {
    struct Case {
        eng::Vec2 door;
        eng::Vec2 playerStep;
        eng::Vec2 expected;
    } cases[] = {
        {kDoorStart, kUp, {240, 76}},    // player up, door down into (7, 2)
        {kDoorStart, kDown, {240, 44}},  // door up into the outer wall: stays
        {kDoorStart, kRight, {208, 44}}, // player right, door left
        {kDoorStart, kLeft, {240, 44}},  // door right into the wall
        {{144, 140}, kUp, {144, 172}},   // down into the middle
        {{144, 172}, kUp, {144, 184}},   // never below the middle line
    };
    for (const Case& c : cases) {
        eng::Vec2 rd = c.door;
        Room020Maze::StepDoor(rd, c.playerStep);
        EXPECT_EQ(rd.x, c.expected.x) << c.door.x << "," << c.door.y;
        EXPECT_EQ(rd.y, c.expected.y) << c.door.x << "," << c.door.y;
    }
}

TEST(Room20Steps, ThePlayerNeverGoesAboveTheMiddleLine) {
    eng::Vec2 r(143, 192);                        // in the middle cell
    EXPECT_TRUE(Room020Maze::StepPlayer(r, kUp)); // 160 is still the middle cell
    EXPECT_EQ(r.y, 184);
}

TEST(Room20Check, TruncatedDistancesAtMost12And8) {
    struct Case {
        eng::Vec2 door, player; // maze coordinates
        int count;
    } cases[] = {
        {{144, 172}, {143, 192}, 2}, // 12 and 8.06 -> 8: both count
        {{144, 171}, {143, 192}, 1}, // 13 for the door
        {{144, 172}, {143, 193}, 1}, // 9.05 -> 9 for the player
        {{144, 172}, {47, 320}, 1},  {{240, 44}, {143, 192}, 1},
        {{240, 44}, {47, 320}, 0},   {{144, 184}, {144, 184}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Room020Maze::GetFadeoutPosCount(ToScreen(c.door), ToScreen(c.player)), c.count)
            << c.door.y << " " << c.player.y;
}

// The whole rule together: a search over every reachable pair of places finds the meeting in the
// middle, and the only meetings are in the middle cell.
TEST(Room20Solution, BothPiecesCanReachTheMiddleTogether) {
    using Key = std::tuple<int, int, int, int>;
    auto key = [](const eng::Vec2& p, const eng::Vec2& d) {
        return Key(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(d.x),
                   static_cast<int>(d.y));
    };
    std::set<Key> seen;
    std::queue<std::pair<eng::Vec2, eng::Vec2>> open;
    std::map<Key, int> depth;
    open.push({kPlayerStart, kDoorStart});
    seen.insert(key(kPlayerStart, kDoorStart));
    depth[key(kPlayerStart, kDoorStart)] = 0;
    int solvedIn = -1;
    while (!open.empty() && solvedIn < 0) {
        auto [p, d] = open.front();
        open.pop();
        const int here = depth[key(p, d)];
        for (const eng::Vec2& s : {kUp, kDown, kLeft, kRight}) {
            eng::Vec2 np = p, nd = d;
            if (!Room020Maze::StepPlayer(np, s)) continue;
            Room020Maze::StepDoor(nd, s);
            const int count = Room020Maze::GetFadeoutPosCount(ToScreen(nd), ToScreen(np));
            if (count == 2) {
                solvedIn = here + 1;
                break;
            }
            if (count == 1) continue; // that arrival flashes and resets
            if (seen.insert(key(np, nd)).second) {
                depth[key(np, nd)] = here + 1;
                open.push({np, nd});
            }
        }
    }
    EXPECT_GT(solvedIn, 0);
}
TEST(Room20Maze, OnlyBothInTheMiddleWithTheDoorOpenClears) {
    const struct {
        int inMiddle;
        bool doorOpen;
        Room020Maze::Outcome outcome;
    } cases[] = {
        {0, false, Room020Maze::kGoOn},      {0, true, Room020Maze::kGoOn},
        {1, false, Room020Maze::kStartOver}, {1, true, Room020Maze::kStartOver},
        {2, false, Room020Maze::kStartOver}, {2, true, Room020Maze::kClear},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Room020Maze::Judge(c.inMiddle, c.doorOpen), c.outcome) << c.inMiddle << " " << c.doorOpen;
}

} // namespace
