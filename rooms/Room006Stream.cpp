/*
 * Lets touches set or clear the hold while Tick moves its time up or down and reports the shut-off
 * or the restart once, on the frame it happens.
 */
#include "rooms/Room006Stream.h"

namespace {
const eng::Rect kHoldArea(96, 144, 64, 64); // UI, around the top of the stream
} // namespace

bool Room006Stream::InHoldArea(const eng::Vec2& ui) {
    return ui.x >= kHoldArea.origin.x && ui.x <= kHoldArea.origin.x + kHoldArea.size.width &&
           ui.y >= kHoldArea.origin.y && ui.y <= kHoldArea.origin.y + kHoldArea.size.height;
}

void Room006Stream::TouchBegan(const eng::Vec2& ui) {
    if (!InHoldArea(ui) || !IsFlowing() || holding) return;
    holding = true;
    water = kHeld;
}

void Room006Stream::TouchMoved(const eng::Vec2& ui) {
    if (!InHoldArea(ui)) holding = false;
}

Room006Stream::Change Room006Stream::Tick(float dt) {
    if (water != kHeld) return kNoChange;
    if (holding) {
        holdTime += dt;
        if (holdTime < kHoldToStop) return kNoChange;
        water = kStopped;
        return kShutOff;
    }
    // A new touch before the time runs out resumes from what is left: held 2 s, let go for 1 s, it
    // needs about 2 s more.
    holdTime -= dt;
    if (holdTime >= 0) return kNoChange;
    holdTime = 0;
    water = kRunning;
    return kRunsAgain;
}
