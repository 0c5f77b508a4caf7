/*
 * Routes a key to the open edit box or to the simulated tilt. Both functions return whether the
 * key was used, so that a host can go on to its own handling when it was not.
 */
#include "front/KeyActions.h"

#include "engine/io/TextEditBox.h"
#include "front/TiltInput.h"

namespace front {

bool SendKeyToEditBox(SDL_Keycode code, bool down, bool repeat) {
    eng::TextEditBox* box = eng::TextEditBox::active();
    if (!box) return false;
    // The release is claimed as well, though it does nothing, so the host never sees half of a key
    // press.
    if (!down) return true;
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER) box->handleKey(eng::TextEditBox::Key::Return);
    if (code == SDLK_BACKSPACE) box->handleKey(eng::TextEditBox::Key::Backspace);
    // A held Escape acts once, while Return and Backspace repeat.
    if (code == SDLK_ESCAPE && !repeat) box->handleKey(eng::TextEditBox::Key::Escape);
    return true;
}

bool ApplyTiltAction(TiltInput& tilt, KeyAction action, bool down) {
    switch (action) {
    case KeyAction::TiltLeft:
        tilt.setKey(TiltInput::Key::Left, down);
        return true;
    case KeyAction::TiltRight:
        tilt.setKey(TiltInput::Key::Right, down);
        return true;
    case KeyAction::TiltUp:
        tilt.setKey(TiltInput::Key::Up, down);
        return true;
    case KeyAction::TiltDown:
        tilt.setKey(TiltInput::Key::Down, down);
        return true;
    case KeyAction::UpsideDown:
        tilt.setKey(TiltInput::Key::UpsideDown, down);
        return true;
    case KeyAction::Shake:
        tilt.setKey(TiltInput::Key::Shake, down);
        return true;
    // These belong to the host, so the tilt is left untouched.
    case KeyAction::Back:
    case KeyAction::Menu:
    case KeyAction::Fullscreen:
    case KeyAction::Help:
        return false;
    }
    return false;
}

} // namespace front
