/*
 * Frames at another tilt pause the upside-down total without clearing it.
 */
#include "rooms/Room015FallUp.h"

bool Room015FallUp::TickTilt(int tilt, float dt) {
    if (tilt != kTiltUpsideDown) return false;
    upsideDown += dt;
    return upsideDown >= kUpsideDownSeconds;
}
