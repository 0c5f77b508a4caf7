// When the desktop program refuses to start for want of a display, and when it obeys the player.
#include "desktop/DisplayCheck.h"

#include <gtest/gtest.h>

namespace {

using desktop::DisplayEnvironment;

TEST(DisplayCheckTest, BeforeAndAfterSdlPicksItsDriver) {
    struct Case {
        const char* what;
        DisplayEnvironment env;
        const char* driver; // what SDL picked
        bool available;     // before SDL starts
        bool usable;        // after
    };
    const Case cases[] = {
        {"no display at all", {"", false, false}, "offscreen", false, false},
        {"X11", {"", true, false}, "x11", true, true},
        {"Wayland", {"", false, true}, "wayland", true, true},
        {"a display SDL could not reach, so it fell back", {"", true, false}, "offscreen", true, false},
        {"a fallback to the dummy driver", {"", true, true}, "dummy", true, false},
        {"the player asked for the dummy driver", {"dummy", false, false}, "dummy", true, true},
        {"the player asked for offscreen", {"offscreen", false, false}, "offscreen", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::DisplayAvailable(c.env), c.available) << c.what;
        EXPECT_EQ(desktop::VideoDriverUsable(c.env, c.driver), c.usable) << c.what;
    }
}

} // namespace
