// The rules of the tilting rooms as tables of samples and positions: room 7's gravity and landing,
// room 12's shake counting and its cooldown, room 16's wrap-around and its push out of the door.
#include "rooms/RoomProc007.h"
#include "rooms/RoomProc012.h"
#include "rooms/RoomProc016.h"

#include <gtest/gtest.h>

namespace {

// ---- room 7

struct GravityCase {
    double x, y;
    int gravity;
};

TEST(Room7Gravity, SampleChoosesGravityInOrderUpDownRightLeft) {
    const GravityCase cases[] = {
        {0, -1, RoomProc007::kDown},    // upright
        {0, 0, RoomProc007::kDown},     // flat: nothing beyond 0.5 g
        {0.5, 0.5, RoomProc007::kDown}, // exactly 0.5 is not beyond
        {-0.5, -0.5, RoomProc007::kDown},
        {0, 1, RoomProc007::kUp},      // upside down
        {0.9, 0.51, RoomProc007::kUp}, // y is tested first
        {0.9, -0.51, RoomProc007::kDown},
        {0.51, 0, RoomProc007::kRightWall},
        {-0.51, 0.2, RoomProc007::kLeftWall},
        {40, -3, RoomProc007::kDown}, // far outside 1 g still picks one of four
        {-40, 0, RoomProc007::kLeftWall},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomProc007::WantedGravity(c.x, c.y), c.gravity) << "sample (" << c.x << ", " << c.y << ")";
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
        const bool landed = RoomProc007::Fall(c.gravity, c.speed, centre);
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
        while (!RoomProc007::Fall(route[i], speed, centre) && frames < 600) {
            speed += 0.125f;
            ++frames;
        }
        ASSERT_LT(frames, 600) << "fall " << i << " never landed";
        EXPECT_EQ(centre.x, stops[i].x) << "stop " << i;
        EXPECT_EQ(centre.y, stops[i].y) << "stop " << i;
    }
    // (192, 176) is UI (208, 224): 8 points beside the door at (200, 222), the farthest that counts.
    EXPECT_TRUE(RoomProc007::IsInFrontOfDoor(centre + eng::Vec2(16, 48), {200, 222}));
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
        EXPECT_EQ(RoomProc007::IsInFrontOfDoor(c.player, door), c.inFront)
            << "player (" << c.player.x << ", " << c.player.y << ")";
}

// ---- room 12

constexpr float kFrame = 1.0f / 60.0f;

// Feeds one y sample per frame, then the sub-state 0 tick, as the room does; returns the counted shakes
// and the sounds played.
struct ShakeRun {
    int counted = 0;
    int sounds = 0;
    bool fullPressure = false;
};

ShakeRun RunIdle(RoomProc012ShakeMeter& meter, const std::vector<float>& samples) {
    ShakeRun run;
    for (float y : samples) {
        run.sounds += meter.Sample(y, 0) == RoomProc012ShakeMeter::kPlayShakeSound;
        if (meter.tickIdle(kFrame)) run.fullPressure = true;
    }
    run.counted = meter.ShakeCount();
    return run;
}

std::vector<float> Alternating(int n, float a, float b) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(i % 2 == 0 ? a : b);
    return v;
}

TEST(Room12Shake, CountsJumpsOfAtLeastOneGAtMostEveryTenthOfASecond) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        int counted;
    } cases[] = {
        {"held upright: the first reading is only the baseline", std::vector<float>(30, -1.0f), 0},
        {"slow tilt, changes below 1 g", {-1, -0.5f, 0.0f, 0.45f, 0.9f, 0.4f, -0.1f}, 0},
        {"exactly 1 g counts", {0, 1}, 1},
        {"just under 1 g does not", {0, 0.999f}, 0},
        // Every frame is a shake, but the 0.1 s cooldown lets one in every six or seven frames.
        {"a shake every frame for 12 frames", Alternating(13, 1, -1), 2},
        {"a shake every frame for 60 frames", Alternating(61, 1, -1), 9},
        {"far outside 1 g is one shake, not many", {0, 500, 500, 500}, 1},
    };
    for (auto& c : cases) {
        RoomProc012ShakeMeter meter;
        const ShakeRun run = RunIdle(meter, c.samples);
        EXPECT_EQ(run.counted, c.counted) << c.name;
        EXPECT_EQ(run.sounds, c.counted) << c.name; // in sub-state 0 every counted shake sounds
        EXPECT_FALSE(run.fullPressure) << c.name;
    }
}

TEST(Room12Shake, UncountedShakesStillAddActivity) {
    RoomProc012ShakeMeter meter;
    EXPECT_EQ(meter.Sample(0, 0), RoomProc012ShakeMeter::kSilent); // baseline
    EXPECT_EQ(meter.Sample(1, 0), RoomProc012ShakeMeter::kPlayShakeSound);
    EXPECT_EQ(meter.Sample(-1, 0), RoomProc012ShakeMeter::kSilent); // inside the cooldown
    EXPECT_EQ(meter.ShakeCount(), 1);
    EXPECT_FLOAT_EQ(meter.ShakeActivity(), 0.5f);
}

TEST(Room12Shake, FifteenthCountedShakeBringsFullPressureThenShakesOnlySound) {
    RoomProc012ShakeMeter meter;
    meter.Sample(-1, 0);
    int frames = 0;
    float y = -1;
    bool full = false;
    while (!full && frames < 1000) {
        y = -y;
        meter.Sample(y, 0);
        full = meter.tickIdle(kFrame);
        ++frames;
        if (meter.ShakeCount() < 15) {
            EXPECT_FALSE(full);
        }
    }
    ASSERT_TRUE(full);
    EXPECT_EQ(meter.ShakeCount(), 15);

    // Full pressure: shakes no longer count; the sound keeps its 0.1 s cooldown.
    int sounds = 0;
    for (int i = 0; i < 60; ++i) {
        y = -y;
        sounds += meter.Sample(y, 1) == RoomProc012ShakeMeter::kPlayShakeSound;
        meter.tickShakeMax(kFrame);
    }
    EXPECT_EQ(meter.ShakeCount(), 15);
    EXPECT_GE(sounds, 8);
    EXPECT_LE(sounds, 10);
    // Once the cap is off, shakes are silent.
    EXPECT_EQ(meter.Sample(-y, 3), RoomProc012ShakeMeter::kSilent);
    EXPECT_EQ(meter.ShakeCount(), 15);
}

// ---- room 16

TEST(Room16Tilt, VelocityGathersTiltAndStaysWithinSixteen) {
    struct Case {
        double x, y;
        int samples;
        eng::Vec2 velocity;
    } cases[] = {
        {0, 0, 100, {0, 0}},    {1, 0, 8, {1, 0}},          {-1, 1, 16, {-2, 2}},
        {1, 1, 1000, {16, 16}}, {-1, -1, 1000, {-16, -16}}, {500, -500, 1, {16, -16}},
        {1e30, 0, 3, {16, 0}},  {0, -1, 128, {0, -16}},     {0, -1, 129, {0, -16}},
    };
    for (const auto& c : cases) {
        eng::Vec2 v;
        for (int i = 0; i < c.samples; ++i) RoomProc016::AddTilt(v, c.x, c.y);
        EXPECT_FLOAT_EQ(v.x, c.velocity.x) << c.x << ", " << c.y << " x" << c.samples;
        EXPECT_FLOAT_EQ(v.y, c.velocity.y) << c.x << ", " << c.y << " x" << c.samples;
    }
    eng::Vec2 v(3, -4);
    RoomProc016::AddTilt(v, std::nan(""), 1);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, -4);
}

struct PushCase {
    const char* name;
    eng::Vec2 at; // UI, after the move
    eng::Vec2 velocity;
    bool doorClosed;
    eng::Vec2 to;
    eng::Vec2 velocityAfter;
};

TEST(Room16Drift, WrapsAtTheEdgesAndTheClosedDoorPushesOutAlongOneAxis) {
    const eng::Vec2 door(64, 92);
    const PushCase cases[] = {
        {"inside: unchanged", {160, 232}, {3, 3}, true, {160, 232}, {3, 3}},
        {"left edge x 15 comes in at 303", {15, 232}, {-1, 0}, true, {303, 232}, {-1, 0}},
        {"x 16 stays", {16, 232}, {-1, 0}, true, {16, 232}, {-1, 0}},
        {"x 304 goes to 16", {304, 232}, {1, 0}, true, {16, 232}, {1, 0}},
        {"x 303.9 stays", {303.9f, 232}, {1, 0}, true, {303.9f, 232}, {1, 0}},
        {"top y 47 comes in at 415", {160, 47}, {0, 1}, true, {160, 415}, {0, 1}},
        {"y 416 goes to 48", {160, 416}, {0, -1}, true, {160, 48}, {0, -1}},
        {"corner wraps both", {10, 420}, {-2, -2}, true, {298, 52}, {-2, -2}},
        // The door is 27 across and 36 up and down from its centre.
        {"right of the door: pushed right, x stops", {80, 100}, {-4, 1}, true, {91, 100}, {0, 1}},
        {"left of the door", {50, 95}, {5, 1}, true, {37, 95}, {0, 1}},
        {"below the door: pushed down, y stops", {70, 120}, {1, 3}, true, {70, 128}, {1, 0}},
        {"above the door", {60, 60}, {1, -3}, true, {60, 56}, {1, 0}},
        {"equal offsets push vertically", {74, 102}, {1, 1}, true, {74, 128}, {1, 0}},
        {"27 beside is outside", {91, 92}, {-1, 0}, true, {91, 92}, {-1, 0}},
        {"36 below is outside", {64, 128}, {0, 1}, true, {64, 128}, {0, 1}},
        {"open door lets him through", {64, 95}, {1, 1}, false, {64, 95}, {1, 1}},
    };
    for (const auto& c : cases) {
        eng::Vec2 v = c.velocity;
        const eng::Vec2 p = RoomProc016::WrapAndPush(c.at, v, c.doorClosed, door);
        EXPECT_FLOAT_EQ(p.x, c.to.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.to.y) << c.name;
        EXPECT_FLOAT_EQ(v.x, c.velocityAfter.x) << c.name;
        EXPECT_FLOAT_EQ(v.y, c.velocityAfter.y) << c.name;
    }
}

// However hard he is tilted, a drift stays inside the room and never ends inside the closed door.
TEST(Room16Drift, FullSpeedDriftStaysInTheRoomAndOutOfTheDoor) {
    const eng::Vec2 door(64, 92);
    const eng::Vec2 tilts[] = {{16, 16}, {-16, 16}, {-16, -9}, {7, -16}, {-16, 0}, {0, 16}};
    for (const eng::Vec2& v0 : tilts) {
        eng::Vec2 p(160, 232), v = v0;
        for (int frame = 0; frame < 2000; ++frame) {
            p = RoomProc016::WrapAndPush({p.x + v.x, p.y - v.y}, v, true, door);
            ASSERT_GE(p.x, 16);
            ASSERT_LT(p.x, 304);
            ASSERT_GE(p.y, 48);
            ASSERT_LT(p.y, 416);
            ASSERT_FALSE(std::fabs(door.x - p.x) < 27 && std::fabs(door.y - p.y) < 36);
            RoomProc016::AddTilt(v, v0.x, v0.y);
        }
    }
}

} // namespace
