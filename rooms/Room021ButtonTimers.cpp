/*
 * Presses overlap through per-button timers: Press fills one, and Tick drains it once LetGo has
 * cleared the held flag.
 */
#include "rooms/Room021ButtonTimers.h"

bool Room021ButtonTimers::IsAnyHeld() const {
    for (bool h : held)
        if (h) return true;
    return false;
}

void Room021ButtonTimers::Press(int i) {
    held[i] = true;
    timers[i] = kGrace;
}

int Room021ButtonTimers::PressedCount() const {
    int n = 0;
    for (int i = 0; i < kCount; ++i)
        if (IsPressed(i)) ++n;
    return n;
}

unsigned Room021ButtonTimers::Tick(float dt) {
    unsigned cameUp = 0;
    for (int i = 0; i < kCount; ++i) {
        // Skipping timers already at 0 makes each release reported once.
        if (held[i] || timers[i] <= 0) continue;
        timers[i] -= dt;
        if (timers[i] <= 0) {
            timers[i] = 0;
            // Button 2 coming up sets the value 4.
            cameUp |= 1u << i;
        }
    }
    return cameUp;
}
