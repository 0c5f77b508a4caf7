#include "front/TiltInput.h"

#include <algorithm>
#include <cmath>

namespace front {

namespace {
constexpr double kQuarterTurn = M_PI / 2;
constexpr double kUpsideDownTip = kQuarterTurn / 2;
constexpr float kStickDeadZone = 0.15f;

// Moves `angle` toward `target` by at most `step`.
double approach(double angle, double target, double step) {
    if (angle < target) return std::min(target, angle + step);
    return std::max(target, angle - step);
}

float deadZone(float v) {
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}
} // namespace

void TiltInput::setKey(Key key, bool down) {
    const int index = int(key);
    if (key == Key::Shake && down && !keys_[index])
        shakeFramesLeft_ = std::max(shakeFramesLeft_, kMinShakeFrames);
    keys_[index] = down;
}

void TiltInput::setStick(float x, float y) {
    stickX_ = std::clamp(x, -1.0f, 1.0f);
    stickY_ = std::clamp(y, -1.0f, 1.0f);
}

void TiltInput::releaseAll() {
    for (bool& k : keys_) k = false;
    stickX_ = stickY_ = 0;
    padShake_ = padTurnOver_ = false;
    shakeFramesLeft_ = 0;
}

eng::Acceleration TiltInput::sample(double dt) {
    const bool shaking = keys_[int(Key::Shake)] || padShake_ || shakeFramesLeft_ > 0;
    if (shakeFramesLeft_ > 0) --shakeFramesLeft_;
    eng::Acceleration out;
    if (shaking) {
        out.x = 0;
        out.y = shakeFrame_++ % 2 == 0 ? 1.0 : -1.0;
        out.z = 0;
        return out;
    }
    shakeFrame_ = 0;
    // Keys steer toward their tip; the stick sets the angle directly.
    const double step = kQuarterTurn * dt / kSecondsToQuarterTurn;
    const int rollKeys = int(keys_[int(Key::Right)]) - int(keys_[int(Key::Left)]);
    const int pitchKeys = int(keys_[int(Key::Up)]) - int(keys_[int(Key::Down)]);
    const float sx = deadZone(stickX_), sy = deadZone(stickY_);
    const bool upsideDown = keys_[int(Key::UpsideDown)] || padTurnOver_;
    // Standing on its top edge the phone tips at most half way, so the top edge stays down (y > 0).
    const double rollLimit = upsideDown ? kUpsideDownTip : kQuarterTurn;
    if (rollKeys != 0 || sx == 0)
        roll_ = rollKeys != 0 ? approach(roll_, rollKeys * rollLimit, step) : 0;
    else
        roll_ = sx * rollLimit;
    if (upsideDown) {
        // Turned over in the screen's plane: right edge down still tilts toward +x.
        out.x = std::sin(roll_);
        out.y = std::cos(roll_);
        out.z = 0;
        return out;
    }
    // Stick pushed up (negative y) tips the top edge away, as the up arrow does.
    if (pitchKeys != 0 || sy == 0)
        pitch_ = pitchKeys != 0 ? approach(pitch_, pitchKeys * kQuarterTurn, step) : 0;
    else
        pitch_ = -sy * kQuarterTurn;
    // Gravity in the device's axes: upright (0, -1, 0); top edge away lays the phone face up, toward
    // (0, 0, -1); right edge down tilts it toward +x, also while the phone lies flat, so Left and Right
    // steer with Up held.
    out.x = std::sin(roll_);
    out.y = -std::cos(roll_) * std::cos(pitch_);
    out.z = -std::cos(roll_) * std::sin(pitch_);
    return out;
}

} // namespace front
