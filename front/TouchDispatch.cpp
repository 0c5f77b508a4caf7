/*
 * Passes a set of touches, as pairs of id and UI point, to the Director's handler for their phase.
 * DispatchTouch wraps its single touch as a set of one and takes the same path.
 */
#include "front/TouchDispatch.h"

#include "engine/core/Director.h"
#include "front/ScriptRunner.h"

namespace front {

void DispatchTouches(TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& uiTouches) {
    eng::Director& director = eng::Director::instance();
    switch (phase) {
    case TouchPhase::Began:
        director.handleTouchesBegin(uiTouches);
        break;
    case TouchPhase::Moved:
        director.handleTouchesMove(uiTouches);
        break;
    case TouchPhase::Ended:
        director.handleTouchesEnd(uiTouches);
        break;
    }
}

void DispatchTouch(TouchPhase phase, int id, const eng::Vec2& ui) {
    DispatchTouches(phase, {{id, ui}});
}

} // namespace front
