#pragma once
// Decides which frames a host draws while its screen stands still. Drawing a frame only to find it
// unchanged still costs the whole drawing; once a run of frames has shown nothing new and no input
// has come, only every few frames is drawn, enough to notice a change the game makes by itself (a
// timer, an animation starting). A frame that shows something new or any input restores every frame.
namespace front {

class IdleThrottle {
public:
    // Unchanged frames before drawing thins out, and the stride of the frames drawn from then on.
    explicit IdleThrottle(int quietFrames = 30, int stride = 6)
        : quietFrames_(quietFrames), stride_(stride) {}

    // Whether to draw this frame; call once a frame.
    bool shouldDraw();
    // What the frame drawn showed: false when its pixels were those already shown.
    void drawn(bool changed);
    // Input arrived, or the screen's picture must be shown again: draw every frame.
    void wake() { unchanged_ = 0; }
    bool idle() const { return unchanged_ >= quietFrames_; }

private:
    int quietFrames_;
    int stride_;
    int unchanged_ = 0; // frames in a row drawn to no change
    int skipped_ = 0;   // frames skipped since the last drawn, while idle
};

} // namespace front
