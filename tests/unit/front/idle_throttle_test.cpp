// When a page may sleep while its screen stands still: only after a run of unchanged frames with no
// input, for the engine's quiet time less the step that ends it, never past the watch interval.
#include "front/IdleThrottle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using front::IdleThrottle;

constexpr double kStep = 1.0 / 60;

// Draws `frames`: 'u' a frame that shows nothing new, 'c' one that changes the screen, 'i' input
// before a frame (then unchanged).
void Play(IdleThrottle& throttle, const std::string& frames) {
    for (char f : frames) {
        if (f == 'i') throttle.wake();
        throttle.drawn(f == 'c');
    }
}

TEST(IdleThrottleTest, SleepsOnlyWhenStillAndNotPastTheEnginesTimers) {
    struct Case {
        const char* what;
        std::string frames;
        double quietSteps; // the engine's quiet time, in steps
        double sleepSteps; // what the host may sleep, in steps
    };
    const double forever = 1e9;
    const Case cases[] = {
        {"changing frames keep every frame", "cccccc", forever, 0},
        {"too short a run of unchanged frames", "cuu", forever, 0},
        {"still, nothing due: the watch interval", "cuuu", forever, 6},
        {"still, a delay ends in 4 steps: wake one step early", "uuuu", 4, 3},
        {"still, a delay ends in 4.5 steps", "uuuu", 4.5, 3},
        {"still, but the engine has work next step", "uuuu", 1, 0},
        {"still, but the engine has work in two steps (not worth a rest)", "uuuu", 2, 0},
        {"still, the engine has work in three steps", "uuuu", 3, 2},
        {"still, the engine animating", "uuuu", 0, 0},
        {"input restarts the run", "uuuuiu", forever, 0},
        {"a change found after sleeping wakes every frame", "uuuuc", forever, 0},
        {"a run after input", "uuuuiuuu", forever, 6},
    };
    for (const Case& c : cases) {
        IdleThrottle throttle(3, 6 * kStep);
        Play(throttle, c.frames);
        EXPECT_NEAR(throttle.sleepSeconds(c.quietSteps * kStep, kStep) / kStep, c.sleepSteps, 1e-6) << c.what;
    }
}

} // namespace
