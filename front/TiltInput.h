#pragma once
// The accelerometer on the desktop: the arrow keys tip the phone (left or right edge down, top edge away
// or toward the player), U turns it upside down while held (left or right still tip it, half way at
// most), S shakes it; a game controller's left stick
// tips it and its shoulder buttons shake it (left) and turn it over (right). With nothing pressed the
// phone stands upright, (0, -1, 0). One sample per frame, in g, in the device's axes.
#include "engine/input/Touch.h"

namespace front {

class TiltInput {
public:
    enum class Key { Left, Right, Up, Down, UpsideDown, Shake };

    void setKey(Key key, bool down);
    // The left stick, each axis -1..1 (x right, y down as SDL reports it).
    void setStick(float x, float y);
    void setControllerShake(bool down) { padShake_ = down; }
    void setControllerTurnOver(bool down) { padTurnOver_ = down; }
    // Everything released (focus lost).
    void releaseAll();

    // The sample of the next frame of dt seconds. A key tips the phone gradually, a full quarter turn
    // after kSecondsToQuarterTurn; a shake alternates y = +1 and -1 each frame for at least
    // kMinShakeFrames.
    eng::Acceleration sample(double dt);

    static constexpr double kSecondsToQuarterTurn = 0.5;
    static constexpr int kMinShakeFrames = 12;

private:
    bool keys_[6] = {};
    float stickX_ = 0, stickY_ = 0;
    bool padShake_ = false, padTurnOver_ = false;
    double roll_ = 0, pitch_ = 0; // radians: right edge down, top edge away
    int shakeFramesLeft_ = 0;
    int shakeFrame_ = 0;
};

} // namespace front
