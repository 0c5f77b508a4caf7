#pragma once
// Puts the game's window in and out of full screen. Full screen on X11 is a request to the window
// manager; with none running, SDL takes its own request for done: it reports the display's size
// while the real window keeps its old one, so the picture is drawn off the window (black), and
// leaving full screen waits for a resize that never comes. There the switch makes a borderless
// window covering the display instead, and puts the old frame back by itself.
#include <SDL.h>

namespace desktop {

class FullscreenSwitch {
public:
    explicit FullscreenSwitch(SDL_Window* window) : window_(window) {}

    void set(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }

    // Whether the display has a window manager that can take full-screen requests (always true
    // outside X11: Wayland compositors and other systems handle them themselves).
    static bool windowManagerRuns(SDL_Window* window);

private:
    SDL_Window* window_;
    bool fullscreen_ = false;
    bool covering_ = false; // full screen as a borderless window over the display
    SDL_Rect windowed_{0, 0, 0, 0};
};

} // namespace desktop
