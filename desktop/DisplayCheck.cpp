/*
 * Reads the display-related environment into a plain struct, from which both checks decide without
 * reading the environment again. A driver named in SDL_VIDEODRIVER passes both checks, even one
 * that draws nowhere.
 */
#include "desktop/DisplayCheck.h"

#include <cstdlib>

namespace desktop {

namespace {
// A variable set to an empty string counts as unset, so DISPLAY="" does not pass for a display.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
    DisplayEnvironment env;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) env.videoDriverAsked = driver;
    env.x11 = IsSet("DISPLAY");
    env.wayland = IsSet("WAYLAND_DISPLAY");
    return env;
}

bool DisplayAvailable(const DisplayEnvironment& env) {
    return !env.videoDriverAsked.empty() || env.x11 || env.wayland;
}

bool VideoDriverUsable(const DisplayEnvironment& env, const std::string& driver) {
    if (!env.videoDriverAsked.empty()) return true;
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

const char* NoDisplayMessage() {
    return "marrowgate: no display found (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); "
           "to run without a window: marrowgate --headless --script FILE";
}

} // namespace desktop
