#pragma once
// The director runs scenes: one frame is main-thread tasks, scheduled functions, actions, drawing (when
// a renderer is attached and drawing is wanted), then the autorelease pool drains. It owns the design
// resolution (320 x 480 points, shown whole with borders) and converts UI points (origin top-left, y
// down) to GL points (origin bottom-left, y up) and back. Input from the front ends enters here.
#include "engine/action/Action.h"
#include "engine/core/FixedStep.h"
#include "engine/core/Geometry.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include <functional>
#include <map>
#include <vector>

namespace eng {

class Node;
class Scene;
class Renderer;
class Layer;
class MotionSource;

class Director {
public:
    static Director& instance();

    // Design resolution and conversions.
    void setDesignResolutionSize(float width, float height);
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    float getContentScaleFactor() const { return 1.0f; }
    Vec2 convertToGL(const Vec2& ui) const { return {ui.x, design_.height - ui.y}; }
    Vec2 convertToUI(const Vec2& gl) const { return {gl.x, design_.height - gl.y}; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool) {}

    // Scenes. replace/push/pop take effect at the start of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return running_; }
    // The scene being entered: the incoming scene of a running transition, a scene waiting to replace
    // the running one, or the running scene.
    Scene* getEnteringScene() const;
    size_t sceneStackSize() const { return stack_.size(); }
    // Whether the scene change now under way cleans the outgoing scene up (replace and pop do, push
    // does not). Transitions read it when they start.
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }
    // True while a replace, push or pop waits for the next frame.
    bool hasPendingScene() const { return next_ != nullptr; }

    // Animation: while stopped, frames do nothing (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the front end to quit.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }

    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // One frame of dt seconds. Draws when `draw` is true and a renderer is attached.
    void mainLoop(float dt, bool draw = true);
    // Draws the current scene with the renderer (no logic).
    void drawScene();
    // The same into another renderer, with a node drawn over the scene (a host's overlay) if given.
    void drawScene(Renderer& renderer, Node* over = nullptr);
    // Real-time hosts (a window, a phone's draw callback): runs the logic frames that the clock reading
    // `nowSeconds` makes due, each one animation interval long, with `beforeFrame` called before each;
    // after a stall only a few are caught up. Draws nothing; returns how many frames ran. Whatever rate
    // the host calls it at, game time follows the clock.
    int runDueFrames(double nowSeconds, const std::function<void(float)>& beforeFrame = {});
    // After a pause: the time away is not caught up.
    void restartFrameClock() { clock_.restart(); }
    // Seconds until runDueFrames has a frame to run.
    double secondsUntilNextFrame() const { return clock_.untilNextStep(); }
    // After the host slept through frames it knew to be quiet: the next runDueFrames runs every
    // frame of the time away (game time keeps to the clock; the frames were quiet, nothing jumps).
    void catchUpFrames() { clock_.catchUpNext(); }
    // How long the coming frames stay quiet by what the engine knows: 0 while a scene change or a
    // main-thread task waits, a finger is down (a room may be timing a hold), a scheduled function
    // animates or an action changes its node; else the least time left of the running delays (very
    // large with none). Functions that poll (Scheduler::Pace) do not count.
    double quietTime() const;
    unsigned long frameCount() const { return frames_; }
    // Wall-clock seconds the last frame spent in its update (tasks, scheduler, actions, scene change)
    // and in drawing (0 when it drew nothing).
    struct FrameTimes {
        double update = 0, draw = 0;
    };
    const FrameTimes& lastFrameTimes() const { return lastTimes_; }

    // Input, delivered at once to the running scene's layers.
    void handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& uiTouches);
    void handleTouchesMove(const std::vector<std::pair<int, Vec2>>& uiTouches);
    void handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& uiTouches);
    void handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& uiTouches);
    // A sample from the host (a sensor, keys, a script); dropped while a motion source is set.
    void handleAcceleration(const Acceleration& sample);
    void handleBackKey();
    void handleMenuKey();
    size_t liveTouchCount() const { return touches_.size(); }

    // A motion source inside the game (not retained: it clears itself before it goes) stands in for
    // every host's samples while it is set.
    void setMotionSource(MotionSource* source) { motionSource_ = source; }
    MotionSource* getMotionSource() const { return motionSource_; }
    // The frame loop, before each frame: hands the motion source's sample to the layers; false when
    // no source is set (the host's sample is wanted).
    bool feedMotionSource(float dt);

    // Drops every scene, action, scheduled function and live touch (tests and shutdown).
    void reset();

private:
    Director() = default;
    void setNextScene();
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& uiTouches);
    void collectLayers(class Node* node, std::vector<Layer*>& out) const;
    void dispatchAcceleration(const Acceleration& sample);

    Size design_{320, 480};
    double interval_ = 1.0 / 60;
    FixedStep clock_{interval_};
    Scene* running_ = nullptr;  // retained
    Scene* next_ = nullptr;     // retained while pending
    std::vector<Scene*> stack_; // retained
    bool sendCleanupToScene_ = false;
    bool animating_ = true, ended_ = false;
    Scheduler scheduler_;
    ActionManager actions_;
    Renderer* renderer_ = nullptr;
    unsigned long frames_ = 0;
    FrameTimes lastTimes_;
    std::map<int, RefPtr<Touch>> touches_;
    int firstTouchId_ = -1; // the finger single-touch layers follow
    MotionSource* motionSource_ = nullptr;
};

} // namespace eng
