#pragma once
// The one frame loop of the game, whatever drives it: the window's loop, the page's animation-frame
// callback, the play-script runner and a phone's draw callback each only hand it the clock (or a count
// of frames). Logic runs in fixed steps of the director's animation interval on
// Director::runDueFrames, the host's motion sample is fed before each step (the game's on-screen pad's
// instead while it is shown), and the frame is drawn once after the steps that ran.
#include "engine/input/Touch.h"

#include <functional>

namespace front {

class FrameLoop {
public:
    // What the loop asks of its host; each part may be left empty.
    struct Host {
        // The accelerometer sample for the coming step (tilt keys, the device's sensor, a pad). Empty:
        // the director keeps the last sample it was given (a phone's own sensor callback, a script).
        std::function<eng::Acceleration(float dt)> motion;
        // The host's own work before each step, ahead of the motion sample (input that arrived for
        // the step, a pointer's glide, the back key's clock, notices).
        std::function<void(float dt)> beforeStep;
        // Draws the frame and shows it; empty: the director draws with its own renderer.
        std::function<void()> present;
    };

    explicit FrameLoop(Host host) : host_(std::move(host)) {}

    // A window presents only new frames; a phone's draw callback must draw every time it is called.
    enum class Present { WhenStepped, Always };
    // Real-time hosts: runs the steps the clock reading `nowSeconds` makes due (after a stall only a
    // few are caught up) and presents once after them. Returns how many ran.
    int tick(double nowSeconds, Present when = Present::WhenStepped);
    // Hosts that count frames (a play script, a stepped page): exactly `count` steps, then presents.
    void step(int count);
    // The runner: one step whose drawing, when `draw` is set, is timed as part of the frame (the
    // director's renderer draws it), and no present.
    void stepOne(bool draw);
    // After a pause or a held frame: the time away is not caught up.
    void restart();
    // After the host slept through steps it knew to be quiet: the next tick runs every one of them,
    // so game time keeps to the clock.
    void catchUp();
    // Seconds the coming steps stay quiet by what the engine knows (Director::quietTime).
    double quietTime() const;
    // Seconds until tick has a step to run.
    double secondsUntilNextStep() const;

private:
    void beforeStep(float dt);
    void present();

    Host host_;
};

} // namespace front
