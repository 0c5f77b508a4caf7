/*
 * Compares each y reading with the one before it and turns big jumps into activity, a sound and a
 * count. Both tick methods run the sound cooldown down.
 */
#include "rooms/Room012ShakeMeter.h"

#include <algorithm>
#include <cmath>

Room012ShakeMeter::Sound Room012ShakeMeter::Sample(float y, int subState) {
    // The first reading only sets the baseline: holding the phone still is no shake.
    const bool isShake = havePreviousY && std::fabs(previousY - y) >= 1.0f;
    havePreviousY = true;
    previousY = y;
    if (!isShake) return kSilent;
    // Activity rises even for a shake the cooldown then silences.
    shakeActivity += 0.25f;
    if (soundCooldown > 0 || subState > 1) return kSilent;
    if (subState == 0) ++shakeCount;
    soundCooldown = 0.1f;
    return kPlayShakeSound;
}

bool Room012ShakeMeter::tickIdle(float dt) {
    // The cooldown cannot get stuck here: a shake that sets it to 0.1 also adds 0.25 of activity,
    // which outlasts it.
    if (shakeActivity <= 0) return false;
    shakeActivity = std::max(shakeActivity - dt, 0.0f);
    soundCooldown = std::max(soundCooldown - dt, 0.0f);
    return shakeCount >= kFullPressureShakes;
}

void Room012ShakeMeter::tickShakeMax(float dt) {
    soundCooldown = std::max(soundCooldown - dt, 0.0f);
}
