#pragma once
// The desktop's back key (Escape, a controller's Back button). Where the phone's back key quits the
// game, the desktop's goes back a screen: the game takes it first (home from a room, closing a screen
// or a dialog). Where the game has nowhere to go back to (the title), a first press shows a notice and
// a second within kQuitWindow seconds quits.
#include <string>

namespace front {

class BackKey {
public:
    static constexpr float kQuitWindow = 2.0f;

    enum class Outcome { WentBack, AskedToQuit, Quit };

    // gameWentBack: the game took the key. The quit notice is the caller's to show.
    Outcome press(bool gameWentBack);
    // Game time passing (the window runs on the game's clock, so a paused game keeps it open).
    void tick(float dt);

private:
    float sinceAsked_ = -1; // below 0: no notice shown
};

// Presses the back key: to the open text field as Escape, else through the installed game hooks (the
// game's goBack, then the quit notice, or the settings saved before quitting). True when the program
// should quit now.
bool PressBackKey(BackKey& key);
// The window's close button and Ctrl+Q: saves and says to quit at once.
void PrepareToQuit();

} // namespace front
