#include "front/FrameLoop.h"

#include "engine/core/Director.h"

namespace front {

void FrameLoop::beforeStep(float dt) {
    // The host's input first: a key that arrived for this step tips the phone in it.
    if (host_.beforeStep) host_.beforeStep(dt);
    // A pad inside the game, while it is shown, has the say over the host's sensor and keys.
    eng::Director& director = eng::Director::instance();
    if (!director.feedMotionSource(dt) && host_.motion) director.handleAcceleration(host_.motion(dt));
}

void FrameLoop::present() {
    if (host_.present)
        host_.present();
    else
        eng::Director::instance().drawScene();
}

int FrameLoop::tick(double nowSeconds, Present when) {
    const int ran = eng::Director::instance().runDueFrames(nowSeconds, [this](float dt) { beforeStep(dt); });
    if (ran > 0 || when == Present::Always) present();
    return ran;
}

void FrameLoop::step(int count) {
    eng::Director& director = eng::Director::instance();
    const float dt = float(director.getAnimationInterval());
    for (int i = 0; i < count; ++i) {
        beforeStep(dt);
        director.mainLoop(dt, false);
    }
    present();
}

void FrameLoop::stepOne(bool draw) {
    eng::Director& director = eng::Director::instance();
    const float dt = float(director.getAnimationInterval());
    beforeStep(dt);
    director.mainLoop(dt, draw);
}

void FrameLoop::restart() {
    eng::Director::instance().restartFrameClock();
}

void FrameLoop::catchUp() {
    eng::Director::instance().catchUpFrames();
}

double FrameLoop::quietTime() const {
    return eng::Director::instance().quietTime();
}

double FrameLoop::secondsUntilNextStep() const {
    return eng::Director::instance().secondsUntilNextFrame();
}

} // namespace front
