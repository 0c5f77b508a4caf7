#pragma once
// The game in the page: SDL on the page's canvas (letterboxed, whole-number scale, nearest pixels),
// driven by the browser's animation frames with a fixed 1/60 s step, touches and the mouse as the
// game's touches, the device's motion as its accelerometer (the desktop's keys stand in without one),
// and the page's visibility as the game's background and foreground.
#include <string>

namespace web {

struct PageOptions {
    std::string scriptUrl; // ?script=URL: run that play script instead of the game
    std::string language;  // "en" or "ja"
    std::string assetDir = "/assets";
    // ?step=1: the game advances only when the page calls mg_web_step (tests: whole frames at the
    // test's pace, so what it sees does not depend on the machine's speed).
    bool stepped = false;
    // With stepped: ?room=N starts in room N (0..24, 25 the ending), as a script's `start room N`.
    int room = -1;
    // The player's folder in the browser's storage (ServerAddress.h: DataFolderFor).
    std::string dataFolder = "marrowgate";
};

// Starts the game; the browser's event loop runs it from then on. False when it cannot start.
bool RunGame(const PageOptions& options);

} // namespace web
