#pragma once
// A game controller's finger: a pointer on the design screen that the right stick or the d-pad moves,
// and a face button that touches there (down: the touch begins at the pointer; moving while held: it
// moves; up: it ends), with a touch id of its own.
#include "engine/core/Geometry.h"

#include <functional>

namespace front {

enum class TouchPhase;

class ControllerPointer {
public:
    using Sink = std::function<void(TouchPhase phase, int id, const eng::Vec2& ui)>;
    // Screen size in UI points; the pointer starts in its middle.
    ControllerPointer(eng::Size screen, Sink sink);

    // Far from the ids of the mouse, pinned and real fingers.
    static constexpr int kTouchId = 100;
    // UI points a second at full tilt of the stick, and with a d-pad direction held.
    static constexpr float kSpeed = 240;
    // Stick deflections below this are a resting stick's noise.
    static constexpr float kDeadZone = 0.2f;

    enum class Direction { Left, Right, Up, Down };
    // The right stick, each axis -1..1 (x right, y down as SDL reports it).
    void setStick(float x, float y);
    void setDirection(Direction d, bool down);
    void setPressed(bool down);
    // Moves the pointer for a frame of dt seconds; a held touch follows it.
    void step(double dt);
    // Ends a held touch and lets go of the stick and d-pad (focus lost, controller gone).
    void releaseAll();

    eng::Vec2 point() const { return point_; }
    bool pressed() const { return pressed_; }

private:
    eng::Size screen_;
    Sink sink_;
    eng::Vec2 point_;
    float stickX_ = 0, stickY_ = 0;
    bool directions_[4] = {};
    bool pressed_ = false;
};

} // namespace front
