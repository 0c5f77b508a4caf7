// Room 12's shake counting as tables of y samples: what counts as a shake, its cooldown, and full
// pressure at the fifteenth.
#include "rooms/Room012ShakeMeter.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Feeds one y sample per frame, then the sub-state 0 tick, as the room does; returns the counted shakes
// and the sounds played.
struct ShakeRun {
    int counted = 0;
    int sounds = 0;
    bool fullPressure = false;
};

ShakeRun RunIdle(Room012ShakeMeter& meter, const std::vector<float>& samples) {
    ShakeRun run;
    for (float y : samples) {
        run.sounds += meter.Sample(y, 0) == Room012ShakeMeter::kPlayShakeSound;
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
        Room012ShakeMeter meter;
        const ShakeRun run = RunIdle(meter, c.samples);
        EXPECT_EQ(run.counted, c.counted) << c.name;
        EXPECT_EQ(run.sounds, c.counted) << c.name; // in sub-state 0 every counted shake sounds
        EXPECT_FALSE(run.fullPressure) << c.name;
    }
}

TEST(Room12Shake, UncountedShakesStillAddActivity) {
    Room012ShakeMeter meter;
    EXPECT_EQ(meter.Sample(0, 0), Room012ShakeMeter::kSilent); // baseline
    EXPECT_EQ(meter.Sample(1, 0), Room012ShakeMeter::kPlayShakeSound);
    EXPECT_EQ(meter.Sample(-1, 0), Room012ShakeMeter::kSilent); // inside the cooldown
    EXPECT_EQ(meter.ShakeCount(), 1);
    EXPECT_FLOAT_EQ(meter.ShakeActivity(), 0.5f);
}

TEST(Room12Shake, FifteenthCountedShakeBringsFullPressureThenShakesOnlySound) {
    Room012ShakeMeter meter;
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
        sounds += meter.Sample(y, 1) == Room012ShakeMeter::kPlayShakeSound;
        meter.tickShakeMax(kFrame);
    }
    EXPECT_EQ(meter.ShakeCount(), 15);
    EXPECT_GE(sounds, 8);
    EXPECT_LE(sounds, 10);
    // Once the cap is off, shakes are silent.
    EXPECT_EQ(meter.Sample(-y, 3), Room012ShakeMeter::kSilent);
    EXPECT_EQ(meter.ShakeCount(), 15);
}

TEST(Room12Shake, BubblesGrowByFourEveryThirdShake) {
    const int counts[][2] = {{0, 5}, {2, 5}, {3, 9}, {14, 21}, {15, 25}};
    for (const auto& c : counts) {
        Room012ShakeMeter meter;
        meter.Sample(-1, 0);
        float y = -1;
        while (meter.ShakeCount() < c[0]) {
            y = -y;
            meter.Sample(y, 0);
            meter.tickIdle(kFrame);
        }
        EXPECT_EQ(meter.WantedBubbles(), c[1]) << c[0] << " shakes";
    }
}

} // namespace
