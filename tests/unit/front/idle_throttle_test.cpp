// Which frames a page draws while its screen stands still: every frame until a run of unchanged
// ones, then one in a stride; a change or input brings every frame back at once.
#include "front/IdleThrottle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using front::IdleThrottle;

// Plays `frames` frames: 'u' a frame whose drawing shows nothing new, 'c' one that changes the
// screen, 'i' input before the frame (then unchanged). Returns which were drawn ('d') or skipped ('.').
std::string Play(IdleThrottle& throttle, const std::string& frames) {
    std::string drawn;
    for (char f : frames) {
        if (f == 'i') throttle.wake();
        const bool draw = throttle.shouldDraw();
        drawn += draw ? 'd' : '.';
        if (draw) throttle.drawn(f == 'c');
    }
    return drawn;
}

TEST(IdleThrottleTest, ThinsOutOnlyAfterARunOfUnchangedFrames) {
    struct Case {
        const char* what;
        std::string frames;
        std::string drawn;
    };
    const Case cases[] = {
        {"changing frames are all drawn", "cccccccc", "dddddddd"},
        {"three unchanged, then every third", "uuuuuuuuuu", "ddd..d..d."},
        {"a change resets the run", "uucuuuuu", "dddddd.."},
        {"input draws the next frame and restarts the run", "uuuuuiuuuu", "ddd..ddd.."},
        {"a change found while idle brings every frame back", "uuuuuccuuu", "ddd..ddddd"},
    };
    for (const Case& c : cases) {
        IdleThrottle throttle(3, 3);
        EXPECT_EQ(Play(throttle, c.frames), c.drawn) << c.what;
    }
}

} // namespace
