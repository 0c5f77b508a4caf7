#pragma once
// Whether the desktop program can show its window. Without a display, SDL quietly falls back to a
// driver that draws nowhere, and the game would run unseen; the program stops with one line instead,
// unless the player chose the video driver.
#include <string>

namespace desktop {

struct DisplayEnvironment {
    std::string videoDriverAsked; // SDL_VIDEODRIVER, empty when unset
    bool x11 = false;             // DISPLAY is set
    bool wayland = false;         // WAYLAND_DISPLAY is set
    static DisplayEnvironment FromProcess();
};

// Before SDL starts: false when there is no display to open and the player asked for no driver.
bool DisplayAvailable(const DisplayEnvironment& env);
// After SDL starts: false when SDL picked a driver that shows nothing and the player did not ask for it.
bool VideoDriverUsable(const DisplayEnvironment& env, const std::string& driver);
// The one line the program prints when there is no display.
const char* NoDisplayMessage();

} // namespace desktop
