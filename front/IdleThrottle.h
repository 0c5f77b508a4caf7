#pragma once
// Decides when a host may stop running frames while its screen stands still. The engine says how long
// its coming steps stay quiet (no action changing a node, only delays; Director::quietTime); the
// frames themselves say whether they showed anything new. Once a run of frames has shown nothing new
// and no input has come, the host may sleep until the quiet time ends (one step early, so the step
// that ends it runs on time), but never longer than the watch interval: functions that poll
// (Scheduler::Pace) keep timers of their own that the engine cannot see, and the steps run when the
// host wakes catch them up. A frame that shows something new, or input, keeps every frame.
namespace front {

class IdleThrottle {
public:
    // Unchanged frames before the host may sleep, and the longest sleep in seconds.
    explicit IdleThrottle(int quietFrames = 10, double watchSeconds = 0.1)
        : quietFrames_(quietFrames), watchSeconds_(watchSeconds) {}

    // What a frame drawn showed: false when its pixels were those already shown.
    void drawn(bool changed);
    // Input arrived, or the screen's picture must be shown again: run every frame for a while.
    void wake() { unchanged_ = 0; }
    bool idle() const { return unchanged_ >= quietFrames_; }
    // Seconds the host may sleep now, given the engine's quiet time and the length of a step; 0: run
    // the next frame.
    double sleepSeconds(double quietTime, double step) const;

private:
    int quietFrames_;
    double watchSeconds_;
    int unchanged_ = 0; // frames in a row drawn to no change
};

} // namespace front
