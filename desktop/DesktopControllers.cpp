/*
 * Turns SDL game controller events into the game's tilt and pointer input. The left stick and
 * shoulder buttons drive tilt_, while the right stick, direction pad and face buttons drive
 * pointer_. Open controllers are kept by joystick instance ID, but they all feed the same two
 * inputs and one count of held face buttons, so losing a controller resets everything through
 * letGo.
 */
#include "desktop/DesktopControllers.h"

#include "front/TiltInput.h"

#include <algorithm>

namespace desktop {

using namespace front;

namespace {
// SDL axes run from -32768 to 32767, so full right gives exactly 1 and full left falls a hair
// below -1.
constexpr float kAxisFull = 32767.0f;

bool IsFace(Uint8 button) {
    return button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B ||
           button == SDL_CONTROLLER_BUTTON_X || button == SDL_CONTROLLER_BUTTON_Y;
}
} // namespace

// Clears input held by every controller, as the shared state doesn't record which one holds what.
// A removed controller may never send its releases, and its tilt or press would otherwise stick.
void DesktopControllers::letGo() {
    tilt_.setStick(0, 0);
    tilt_.setControllerShake(false);
    tilt_.setControllerTurnOver(false);
    pointer_.releaseAll();
    facesDown_ = 0;
}

void DesktopControllers::closeAll() {
    letGo();
    controllers_.clear();
}

// Returns true for each event type handled here, even when the controller is unknown or could not
// be opened; false leaves the event to the caller.
bool DesktopControllers::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // The added event carries a device index, while later events carry the instance ID, so
            // the map is keyed by the latter.
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            controllers_[id].reset(pad);
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // A controller that was never opened erases nothing, and the input held by the others is
        // left alone.
        if (controllers_.erase(e.cdevice.which)) letGo();
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        auto it = controllers_.find(e.caxis.which);
        if (it == controllers_.end()) return true;
        SDL_GameController* pad = it->second.get();
        // An event reports one axis but setStick takes both, so the current values are read from
        // the controller. A reading of 16384 becomes about 0.5.
        const auto axis = [pad](SDL_GameControllerAxis a) {
            return SDL_GameControllerGetAxis(pad, a) / kAxisFull;
        };
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            tilt_.setStick(axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY));
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
            pointer_.setStick(axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY));
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        if (!controllers_.count(e.cbutton.which)) return true;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const Uint8 button = e.cbutton.button;
        if (IsFace(button)) {
            // The pointer stays pressed until the last face button is up: A down, B down, A up
            // counts 1, 2, 1. After letGo zeroes the count, a late release from another controller
            // would give -1, so it is held at 0.
            facesDown_ = std::max(0, facesDown_ + (down ? 1 : -1));
            pointer_.setPressed(facesDown_ > 0);
        }
        switch (button) {
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            tilt_.setControllerShake(down);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            tilt_.setControllerTurnOver(down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            pointer_.setDirection(ControllerPointer::Direction::Left, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            pointer_.setDirection(ControllerPointer::Direction::Right, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            pointer_.setDirection(ControllerPointer::Direction::Up, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            pointer_.setDirection(ControllerPointer::Direction::Down, down);
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            // Acts on the press alone, and only if a callback is set.
            if (down && back_) back_();
            break;
        default:
            break;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace desktop
