/*
 * Turns stick and d-pad state into a pointer position, and a button into touch phases for the
 * sink. The stick and direction setters only store state, which step turns into movement once a
 * frame. setPressed reports at once, so Moved is sent only between a Began and its Ended.
 */
#include "front/ControllerPointer.h"

#include "front/ScriptRunner.h"

#include <algorithm>
#include <cmath>

namespace front {

namespace {
// The stick's deflection past the dead zone, rescaled to 0..1 so the pointer can creep.
float Live(float axis) {
    const float a = std::fabs(axis);
    if (a < ControllerPointer::kDeadZone) return 0;
    // With a dead zone of 0.2, a deflection of 0.6 gives 0.4 / 0.8 = 0.5, and -0.6 gives -0.5.
    return std::copysign(
        std::min(1.0f, (a - ControllerPointer::kDeadZone) / (1 - ControllerPointer::kDeadZone)), axis);
}
} // namespace

ControllerPointer::ControllerPointer(eng::Size screen, Sink sink)
    : screen_(screen), sink_(std::move(sink)), point_(screen.width / 2, screen.height / 2) {}

void ControllerPointer::setStick(float x, float y) {
    stickX_ = x;
    stickY_ = y;
}

void ControllerPointer::setDirection(Direction d, bool down) {
    directions_[int(d)] = down;
}

void ControllerPointer::setPressed(bool down) {
    // Repeats are dropped, so Began and Ended strictly alternate.
    if (down == pressed_) return;
    pressed_ = down;
    sink_(down ? TouchPhase::Began : TouchPhase::Ended, kTouchId, point_);
}

void ControllerPointer::step(double dt) {
    float dx = Live(stickX_), dy = Live(stickY_);
    dx += float(directions_[int(Direction::Right)]) - float(directions_[int(Direction::Left)]);
    dy += float(directions_[int(Direction::Down)]) - float(directions_[int(Direction::Up)]);
    // Stick and d-pad add up, but together go no faster than either alone at full tilt.
    dx = std::clamp(dx, -1.0f, 1.0f);
    dy = std::clamp(dy, -1.0f, 1.0f);
    if (dx == 0 && dy == 0) return;
    // UI points grow downward, as the stick's y does.
    const eng::Vec2 next(std::clamp(point_.x + dx * kSpeed * float(dt), 0.0f, screen_.width),
                         std::clamp(point_.y + dy * kSpeed * float(dt), 0.0f, screen_.height));
    // Pushing against the screen's edge sends no Moved.
    if (next == point_) return;
    point_ = next;
    if (pressed_) sink_(TouchPhase::Moved, kTouchId, point_);
}

void ControllerPointer::releaseAll() {
    setPressed(false);
    stickX_ = stickY_ = 0;
    std::fill(std::begin(directions_), std::end(directions_), false);
}

} // namespace front
