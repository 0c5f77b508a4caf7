// Room 7's gravity maze as tables of samples and positions: the tip that picks a gravity, the fall
// that rests on the first wall, and the ledge in front of the door.
#include "rooms/Room007Gravity.h"

#include <gtest/gtest.h>
#include <iterator>

namespace {

struct GravityCase {
    double x, y;
    int gravity;
};

TEST(Room7Gravity, SampleChoosesGravityInOrderUpDownRightLeft) {
    const GravityCase cases[] = {
        {0, -1, Room007Gravity::kDown},    // upright
        {0, 0, Room007Gravity::kDown},     // flat: nothing beyond 0.5 g
        {0.5, 0.5, Room007Gravity::kDown}, // exactly 0.5 is not beyond
        {-0.5, -0.5, Room007Gravity::kDown},
        {0, 1, Room007Gravity::kUp},      // upside down
        {0.9, 0.51, Room007Gravity::kUp}, // y is tested first
        {0.9, -0.51, Room007Gravity::kDown},
        {0.51, 0, Room007Gravity::kRightWall},
        {-0.51, 0.2, Room007Gravity::kLeftWall},
        {40, -3, Room007Gravity::kDown}, // far outside 1 g still picks one of four
        {-40, 0, Room007Gravity::kLeftWall},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Room007Gravity::WantedGravity(c.x, c.y), c.gravity)
            << "sample (" << c.x << ", " << c.y << ")";
}

struct FallCase {
    int gravity;
    float speed;
    eng::Vec2 from, to; // room coordinates
    bool landed;
};

TEST(Room7Fall, ProbeBeforeTheMoveRestsThePlayerOnTheFirstWall) {
    const FallCase cases[] = {
        // Standing on the start ledge (30, 336, 52, 16): held at y 320 whatever the speed.
        {0, 0, {55, 320}, {55, 320}, true},
        {0, 40, {55, 320}, {55, 320}, true},
        // Falling free between the walls: moved by the speed.
        {0, 3, {240, 100}, {240, 103}, false},
        // Resting on the wall (96, 256, 160, 16) at y 240; the probe only reaches it from there.
        {0, 3, {240, 240}, {240, 240}, true},
        {0, 3, {240, 239}, {240, 242}, false}, // one frame into the wall, put back on the next
        // The probe is 22 wide: a wall whose edge just meets the probe's edge still holds him.
        {0, 1, {85, 320}, {85, 320}, true},  // probe x 74..96 meets the start ledge's right edge x 82
        {0, 1, {94, 320}, {94, 321}, false}, // probe x 83..105 misses it, and nothing is below
        // Left: outer wall (16, 32, 16, 306) rests him at x 48.
        {1, 5, {60, 200}, {55, 200}, false},
        {1, 5, {48, 200}, {48, 200}, true},
        // Up: ceiling (32, 16, 224, 16) rests him at y 48.
        {2, 2, {55, 60}, {55, 58}, false},
        {2, 2, {55, 48}, {55, 48}, true},
        // Right: the narrow probe (cx + 8, 8 wide) against (80, 80, 16, 256) rests him at x 64.
        {3, 4, {64, 320}, {64, 320}, true},
        {3, 4, {60, 320}, {64, 320}, false},
        // The door's ledge (160, 192, 50, 16) under gravity down.
        {0, 2, {192, 176}, {192, 176}, true},
    };
    for (const auto& c : cases) {
        eng::Vec2 centre = c.from;
        const bool landed = Room007Gravity::Fall(c.gravity, c.speed, centre);
        EXPECT_EQ(landed, c.landed) << "g " << c.gravity << " from (" << c.from.x << ", " << c.from.y << ")";
        EXPECT_FLOAT_EQ(centre.x, c.to.x)
            << "g " << c.gravity << " from (" << c.from.x << ", " << c.from.y << ")";
        EXPECT_FLOAT_EQ(centre.y, c.to.y)
            << "g " << c.gravity << " from (" << c.from.x << ", " << c.from.y << ")";
    }
}

// Tipping up, right, down, left, up, right, down from the start walks the maze to the door's ledge.
TEST(Room7Fall, TheMazeIsSolvedByFullFalls) {
    eng::Vec2 centre(55, 320);
    const int route[] = {2, 3, 0, 1, 2, 3, 0};
    const eng::Vec2 stops[] = {{55, 48},   {240, 48},  {240, 240}, {112, 240},
                               {112, 112}, {192, 112}, {192, 176}};
    for (size_t i = 0; i < std::size(route); ++i) {
        float speed = 0;
        int frames = 0;
        while (!Room007Gravity::Fall(route[i], speed, centre) && frames < 600) {
            speed += 0.125f;
            ++frames;
        }
        ASSERT_LT(frames, 600) << "fall " << i << " never landed";
        EXPECT_EQ(centre.x, stops[i].x) << "stop " << i;
        EXPECT_EQ(centre.y, stops[i].y) << "stop " << i;
    }
    // (192, 176) is UI (208, 224): 8 points beside the door at (200, 222), the farthest that counts.
    EXPECT_TRUE(Room007Gravity::IsInFrontOfDoor(centre + eng::Vec2(16, 48), {200, 222}));
}

struct DoorCase {
    eng::Vec2 player;
    bool inFront;
};

TEST(Room7Door, TwoPointsBelowCutToWholePointsAndAtMostEightBeside) {
    const eng::Vec2 door(200, 222);
    const DoorCase cases[] = {
        {{200, 224}, true},     {{208, 224}, true},    {{192, 224}, true},  {{208.5f, 224}, false},
        {{191.5f, 224}, false}, {{200, 224.9f}, true}, {{200, 225}, false}, {{200, 223.9f}, false},
        {{200, 220}, false},    {{200, 222}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Room007Gravity::IsInFrontOfDoor(c.player, door), c.inFront)
            << "player (" << c.player.x << ", " << c.player.y << ")";
}

} // namespace
