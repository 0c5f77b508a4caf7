#pragma once
// Game controllers on the desktop, plugged in and out while the game runs: the left stick tips the
// phone, the left shoulder shakes it and the right one turns it over, the right stick or the d-pad moves
// the pointer and a face button (A, B, X or Y) touches there, Back is the back key. Takes SDL's
// controller events; SDL's own controller database names the buttons.
#include "front/ControllerPointer.h"

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <functional>
#include <map>
#include <memory>

namespace front {
class TiltInput;
}

namespace desktop {

class DesktopControllers {
public:
    DesktopControllers(front::TiltInput& tilt, front::ControllerPointer& pointer, std::function<void()> back)
        : tilt_(tilt), pointer_(pointer), back_(std::move(back)) {}

    // True when `e` was a controller event (and is handled).
    bool handleEvent(const SDL_Event& e);
    // Whether any controller is plugged in: the pointer is shown then.
    bool any() const { return !controllers_.empty(); }
    void closeAll();

private:
    struct Closer {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    void letGo();

    front::TiltInput& tilt_;
    front::ControllerPointer& pointer_;
    std::function<void()> back_;
    std::map<SDL_JoystickID, std::unique_ptr<SDL_GameController, Closer>> controllers_;
    int facesDown_ = 0; // face buttons held: the touch lasts while any is
};

} // namespace desktop
