#pragma once
// What the window and the page do alike with a key: an open edit box takes its editing keys, and the
// key map's tilt actions tip the phone. The rest (back, menu, full screen, help) is each host's own.
#include "front/KeyMap.h"

namespace front {

class TiltInput;

// While an edit box is open it has the keyboard: Return, Backspace and Escape edit it, other keys do
// nothing. True when an edit box took the key.
bool SendKeyToEditBox(SDL_Keycode code, bool down, bool repeat);
// Tips, turns or shakes the phone for a tilt action. True when `action` was one.
bool ApplyTiltAction(TiltInput& tilt, KeyAction action, bool down);

} // namespace front
