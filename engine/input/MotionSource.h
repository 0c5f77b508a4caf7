#pragma once
// Something inside the game that moves the phone in place of the device's sensor (an on-screen pad).
// While one is set on the director it alone gives the accelerometer samples.
#include "engine/input/Touch.h"

namespace eng {

class MotionSource {
public:
    virtual ~MotionSource() = default;
    // The sample for the coming frame of dt seconds.
    virtual Acceleration nextSample(float dt) = 0;
};

} // namespace eng
