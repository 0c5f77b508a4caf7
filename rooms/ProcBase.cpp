/*
 * Supplies the shared app pointer to the procedures and implements the music fade. The fade notes
 * the volume when it is created, waits out its delay, then sets a volume between start and target
 * on each tick.
 */
#include "rooms/ProcBase.h"

#include "app/GameAppBase.h"
#include <algorithm>

ProcBase::ProcBase() : app(GameAppBase::shared()) {}

ProcBGMVolumeFadeTo* ProcBGMVolumeFadeTo::create(float delay, float duration, float targetVolume) {
    return eng::autoreleased(new ProcBGMVolumeFadeTo(delay, duration, targetVolume));
}

// The start volume is taken now, not when the delay ends. Members initialise in declaration order,
// so startVolume must stay declared before volumeChange.
ProcBGMVolumeFadeTo::ProcBGMVolumeFadeTo(float delay_, float duration_, float targetVolume_)
    : startVolume(app->GetBackgroundMusicVolume()), volumeChange(targetVolume_ - startVolume), delay(delay_),
      duration(duration_) {}

void ProcBGMVolumeFadeTo::tick(float dt) {
    if (delay > 0) {
        delay -= dt;
        if (delay > 0) return;
    }
    // The clamp makes elapsed exactly equal to duration at the end, which IsWaitDelete tests with
    // ==.
    elapsed = std::min(elapsed + dt, duration);
    // Going from 1.0 to 0.2 in 2 s, the volume after 0.5 s is 1.0 + 0.25 * -0.8 = 0.8.
    app->SetBackgroundMusicVolume(startVolume + elapsed / duration * volumeChange);
}
