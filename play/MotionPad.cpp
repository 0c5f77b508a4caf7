#include "play/MotionPad.h"

#include <algorithm>
#include <cmath>

void MotionPad::SetHandle(const eng::Vec2& offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    const float length = std::hypot(offset.x, offset.y);
    handle = length > 1 ? offset * (1 / length) : offset;
}

void MotionPad::Reset() {
    handle = {0, 0};
    turnedOver = false;
    shakeHeld = false;
    shakeFramesLeft = 0;
    shakeFrame = 0;
}

void MotionPad::SetShaking(bool down) {
    if (down && !shakeHeld) shakeFramesLeft = std::max(shakeFramesLeft, kMinShakeFrames);
    shakeHeld = down;
}

eng::Acceleration MotionPad::nextSample(float) {
    eng::Acceleration out;
    if (IsShaking()) {
        if (shakeFramesLeft > 0) --shakeFramesLeft;
        out.x = 0;
        out.y = shakeFrame++ % 2 == 0 ? 1.0 : -1.0;
        out.z = 0;
        return out;
    }
    shakeFrame = 0;
    if (turnedOver) {
        // Standing on its top edge, tipped at most half way so the top edge stays down (y > 0).
        const double roll = handle.x * M_PI / 4;
        out.x = std::sin(roll);
        out.y = std::cos(roll);
        out.z = 0;
        return out;
    }
    // The screen's y grows downwards, the device's toward the top edge; what is left of gravity
    // presses the phone onto its back.
    out.x = handle.x;
    out.y = -handle.y;
    out.z = -std::sqrt(std::max(0.0, 1.0 - out.x * out.x - out.y * out.y));
    return out;
}
