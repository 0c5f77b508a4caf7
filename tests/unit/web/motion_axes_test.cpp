// The page's device motion as the game's accelerometer sample: the browser's reading (the push that
// holds the device up, m/s^2, in the device's natural axes) becomes gravity's direction in g, in the
// axes of the screen the player looks at, for each orientation the page can be turned to.
#include "host/web/MotionAxes.h"

#include <gtest/gtest.h>

namespace {

constexpr double g = web::kStandardGravity;

struct Case {
    const char* what;
    double ax, ay, az; // the browser's accelerationIncludingGravity
    int angle;         // the screen's orientation angle
    double x, y, z;    // the game's sample
};

TEST(MotionAxes, ScreenAxesForEachOrientation) {
    const Case cases[] = {
        {"upright portrait", 0, g, 0, 0, 0, -1, 0},
        {"lying face up", 0, 0, g, 0, 0, 0, -1},
        {"upside down", 0, -g, 0, 0, 0, 1, 0},
        {"portrait, right edge tipped down", -g, 0, 0, 0, 1, 0, 0},
        // On its left side with the page turned to stay upright: the player sees an upright screen.
        {"landscape on its left side", g, 0, 0, 90, 0, -1, 0},
        {"landscape on its right side", -g, 0, 0, 270, 0, -1, 0},
        {"landscape on its right side, angle -90", -g, 0, 0, -90, 0, -1, 0},
        {"page turned upside down", 0, -g, 0, 180, 0, -1, 0},
        // The page turned for a device on its left side while the device stands upright: the screen's right
        // edge is the device's bottom edge, and it points down.
        {"landscape left, screen's right edge down", 0, g, 0, 90, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const eng::Acceleration s = web::MotionToGameSample(c.ax, c.ay, c.az, c.angle);
        EXPECT_NEAR(s.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(s.y, c.y, 1e-9) << c.what;
        EXPECT_NEAR(s.z, c.z, 1e-9) << c.what;
    }
}

} // namespace
