#pragma once
// The on-screen pad's phone: where its handle lies and what its buttons do, as accelerometer samples.
// The handle is gravity seen on the screen, as a marble on the glass would roll: in the middle of its
// well (where it rests) the phone lies face up (0, 0, -1), at the bottom it stands upright (0, -1, 0),
// at the top on its head (0, +1, 0), to the right its right edge is down (x > 0). The turn-over button
// stands the phone on its head until pressed again (the handle's left and right still tip it, half
// way at most); shaking swings y between +1 and -1 each frame while the button is held (and for a
// few frames after a short tap).
#include "engine/core/Geometry.h"
#include "engine/input/MotionSource.h"

class MotionPad : public eng::MotionSource {
public:
    // Frames a tap of the shake button shakes at least, so a quick tap still counts as shakes.
    static constexpr int kMinShakeFrames = 12;

    // Where the handle is, each axis -1..1 across the well (x right, y down as on the screen); a point
    // outside the well is taken to its rim.
    void SetHandle(const eng::Vec2& offset);
    const eng::Vec2& Handle() const { return handle; }
    // Face up, the right way round and not shaking: how the pad starts in each room.
    void Reset();
    void TurnOver() { turnedOver = !turnedOver; }
    bool IsTurnedOver() const { return turnedOver; }
    void SetShaking(bool down);
    bool IsShaking() const { return shakeHeld || shakeFramesLeft > 0; }

    eng::Acceleration nextSample(float dt) override;

private:
    eng::Vec2 handle;
    bool turnedOver = false;
    bool shakeHeld = false;
    int shakeFramesLeft = 0;
    int shakeFrame = 0;
};
