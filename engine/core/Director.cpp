/*
 * Runs the game's frames: it holds the scene stack, advances scheduler and actions, draws the
 * running scene and hands input to its layers. Scene calls change the stack at once but only note
 * the scene to show in next_; mainLoop() makes the switch after the updates, so the running scene
 * is not swapped out in the middle of one. The stack, next_ and running_ each hold their own
 * reference to a scene. Input walks the running scene's tree in drawing order and reaches layers
 * from the top down.
 */
#include "engine/core/Director.h"

#include "engine/core/TaskQueue.h"
#include "engine/input/MotionSource.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

#include <algorithm>
#include <chrono>

namespace eng {

// The first call runs MarkMainThread() on the calling thread, so it belongs on the main thread.
Director& Director::instance() {
    // Never destroyed: nodes that outlive main() still find their scheduler and action manager.
    static Director* director = [] {
        MarkMainThread();
        return new Director;
    }();
    return *director;
}

void Director::setDesignResolutionSize(float width, float height) {
    design_ = {width, height};
}

void Director::setAnimationInterval(double seconds) {
    // Zero or negative intervals are ignored. The clock's step and interval_ change together,
    // since runDueFrames() counts steps by one and passes the other as dt.
    if (seconds <= 0) return;
    interval_ = seconds;
    clock_.setStep(seconds);
}

// Scenes.

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // With a scene already in place this acts as a replacement, so the stack does not grow.
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the release below, so replacing the top scene with itself cannot free it.
    // This reference is the stack's; the second retain is for next_.
    scene->retain();
    stack_.back()->release(); // the running scene keeps its own reference until the switch
    stack_.back() = scene;
    sendCleanupToScene_ = true;
    scene->retain();
    // A second request before the switch drops the first one, which is then never entered through
    // next_.
    if (next_) next_->release();
    next_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    stack_.push_back(scene);
    // The covered scene will be exited but not cleaned up, as it is still on the stack and may
    // return.
    sendCleanupToScene_ = false;
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.back()->release();
    stack_.pop_back();
    // Popping the last scene ends the run instead of leaving a switch to nothing.
    if (stack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    Scene* below = stack_.back();
    below->retain();
    if (next_) next_->release();
    next_ = below;
}

Scene* Director::getEnteringScene() const {
    // A pending scene wins over the running one, and a transition is looked through to the scene
    // it brings in.
    Scene* scene = next_ ? next_ : running_;
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) return transition->getInScene();
    return scene;
}

void Director::setNextScene() {
    Scene* incoming = next_; // next_'s reference becomes running_'s
    next_ = nullptr;
    Scene* outgoing = running_;
    if (outgoing && outgoing != incoming) {
        // A transition takes the outgoing scene over and exits it itself.
        auto* transition = dynamic_cast<TransitionScene*>(incoming);
        if (!transition || transition->getOutScene() != outgoing) {
            if (outgoing->isRunning()) outgoing->onExit();
            if (sendCleanupToScene_) outgoing->cleanup();
        }
    }
    running_ = incoming;
    // A scene that is already running, such as one its transition has entered, is not entered
    // twice.
    if (running_ && !running_->isRunning()) running_->onEnter();
    // Drops the reference running_ held. If the incoming scene is the same one, the reference
    // taken over from next_ keeps it alive.
    if (outgoing) outgoing->release();
}

// Frames.

void Director::mainLoop(float dt, bool draw) {
    if (!animating_) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Order matters: queued tasks run first, so the scheduler and the actions of this frame see
    // their effects.
    DrainMainThreadTasks();
    scheduler_.update(dt);
    actions_.update(dt);
    // A scene asked for during input or this update takes over now: the outgoing scene has had
    // its last update (a page can still tidy up in it), and the frame shows the incoming one.
    if (next_) setNextScene();
    const Clock::time_point updated = Clock::now();
    lastTimes_.update = std::chrono::duration<double>(updated - start).count();
    lastTimes_.draw = 0;
    if (draw && renderer_) {
        drawScene();
        lastTimes_.draw = std::chrono::duration<double>(Clock::now() - updated).count();
    }
    // Drained last, so autoreleased objects live through the update and the drawing of their
    // frame.
    AutoreleasePool::drain();
    ++frames_;
}

// Runs the fixed steps that are due without drawing and returns how many ran. With 3 due at the
// default interval, beforeFrame and mainLoop() each run three times with dt 1/60.
int Director::runDueFrames(double nowSeconds, const std::function<void(float)>& beforeFrame) {
    if (!animating_) {
        clock_.restart();
        return 0;
    }
    const int due = clock_.advance(nowSeconds);
    const float dt = float(interval_);
    int ran = 0;
    // Both flags are checked before each step because a step may pause or end the game, so fewer
    // steps than due may run.
    for (; ran < due && animating_ && !ended_; ++ran) {
        if (beforeFrame) beforeFrame(dt);
        mainLoop(dt, false);
    }
    return ran;
}

double Director::quietTime() const {
    // A pending switch, a finger down, an animating scheduler or a queued task means no quiet time
    // at all; otherwise the actions decide.
    if (next_ || !touches_.empty() || scheduler_.animating() || MainThreadTasksPending()) return 0;
    return actions_.quietTime();
}

void Director::drawScene() {
    if (renderer_) drawScene(*renderer_);
}

void Director::drawScene(Renderer& renderer, Node* over) {
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    if (running_) running_->visit(renderer, Affine{});
    // Drawn after the scene and so on top of it. It is not part of the scene's tree, so input does
    // not reach it through collectLayers().
    if (over) over->visit(renderer, Affine{});
    renderer.endFrame();
}

// Input.

void Director::collectLayers(Node* node, std::vector<Layer*>& out) const {
    // A hidden node hides its whole subtree from input as well.
    if (!node || !node->isVisible()) return;
    // Drawing order: children below z 0, the node, then the rest.
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Relies on children sorted by z order. For children at -1, 0 and 2 the result is -1, the
    // node, 0, 2.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) collectLayers(children[i], out);
    if (auto* layer = dynamic_cast<Layer*>(node)) out.push_back(layer);
    for (; i < children.size(); ++i) collectLayers(children[i], out);
}

namespace {
// Topmost first, each kept alive while handlers run (a handler may remove any of them).
std::vector<RefPtr<Layer>> layersTopmostFirst(const std::vector<Layer*>& drawingOrder) {
    return std::vector<RefPtr<Layer>>(drawingOrder.rbegin(), drawingOrder.rend());
}
} // namespace

void Director::dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& uiTouches) {
    // Touches of this phase, kept alive until every layer has seen them.
    std::vector<RefPtr<Touch>> touches;
    for (const auto& [id, point] : uiTouches) {
        if (phase == Phase::Began) {
            // A finger reported as down twice keeps its Touch object and only moves.
            if (touches_.count(id)) {
                touches_[id]->moveTo(point);
            } else {
                // A finger becomes first only when no other is down. If 4 and 7 are down and 4
                // lifts, neither 7 nor a new 9 takes over; single-touch layers wait until all are
                // up.
                if (touches_.empty() && firstTouchId_ < 0) firstTouchId_ = id;
                touches_[id] = adopt(new Touch(id, point));
            }
            touches.push_back(touches_[id]);
        } else {
            auto it = touches_.find(id);
            // Moves and lifts of an unknown finger are skipped, for instance one that was down
            // when reset() cleared the touches.
            if (it == touches_.end()) continue;
            it->second->moveTo(point);
            touches.push_back(it->second);
        }
    }
    const bool lifting = phase == Phase::Ended || phase == Phase::Cancelled;
    if (lifting) {
        // Removed before the handlers run, so they find the finger already gone from touches_,
        // while the local list keeps its object valid.
        for (const RefPtr<Touch>& touch : touches) touches_.erase(touch->getId());
    }
    // Single-touch layers follow the first finger even in the phase that lifts it.
    const int firstId = firstTouchId_;
    if (lifting &&
        std::any_of(touches.begin(), touches.end(), [&](auto& t) { return t->getId() == firstId; }))
        firstTouchId_ = -1;
    if (touches.empty()) return;

    TouchSet all;
    TouchSet first;
    for (const RefPtr<Touch>& touch : touches) {
        all.push_back(touch.get());
        if (touch->getId() == firstId) first.push_back(touch.get());
    }

    std::vector<Layer*> found;
    collectLayers(running_, found);
    for (const RefPtr<Layer>& layer : layersTopmostFirst(found)) {
        // Tested right before each call, not when collecting, because a handler above may have
        // removed or disabled this layer.
        if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
        const TouchSet& set = layer->isMultiTouchEnabled() ? all : first;
        if (set.empty()) continue;
        switch (phase) {
        case Phase::Began:
            layer->onTouchesBegan(set);
            break;
        case Phase::Moved:
            layer->onTouchesMoved(set);
            break;
        case Phase::Ended:
            layer->onTouchesEnded(set);
            break;
        case Phase::Cancelled:
            layer->onTouchesCancelled(set);
            break;
        }
    }
}

void Director::handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& uiTouches) {
    dispatchTouches(Phase::Began, uiTouches);
}

void Director::handleTouchesMove(const std::vector<std::pair<int, Vec2>>& uiTouches) {
    dispatchTouches(Phase::Moved, uiTouches);
}

void Director::handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& uiTouches) {
    dispatchTouches(Phase::Ended, uiTouches);
}

void Director::handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& uiTouches) {
    dispatchTouches(Phase::Cancelled, uiTouches);
}

// With a motion source set, device samples are dropped so that the two do not mix;
// feedMotionSource() delivers instead.
void Director::handleAcceleration(const Acceleration& sample) {
    if (!motionSource_) dispatchAcceleration(sample);
}

bool Director::feedMotionSource(float dt) {
    if (!motionSource_) return false;
    dispatchAcceleration(motionSource_->nextSample(dt));
    return true;
}

void Director::dispatchAcceleration(const Acceleration& sample) {
    std::vector<Layer*> found;
    collectLayers(running_, found);
    for (const RefPtr<Layer>& layer : layersTopmostFirst(found))
        if (layer->isRunning() && layer->isAccelerometerEnabled()) layer->onAccelerate(sample);
}

// A layer cannot consume the key: all running layers with the keypad enabled get it, topmost
// first.
void Director::handleBackKey() {
    std::vector<Layer*> found;
    collectLayers(running_, found);
    for (const RefPtr<Layer>& layer : layersTopmostFirst(found))
        if (layer->isRunning() && layer->isKeypadEnabled()) layer->onBackKey();
}

void Director::handleMenuKey() {
    std::vector<Layer*> found;
    collectLayers(running_, found);
    for (const RefPtr<Layer>& layer : layersTopmostFirst(found))
        if (layer->isRunning() && layer->isKeypadEnabled()) layer->onMenuKey();
}

void Director::reset() {
    touches_.clear();
    firstTouchId_ = -1;
    // The pending scene is released without being entered.
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    Scene* running = running_;
    // Cleared before onExit(), so exit and cleanup code finds no running scene. The local keeps
    // the reference until the stack has let go of its scenes.
    running_ = nullptr;
    if (running) {
        if (running->isRunning()) running->onExit();
        running->cleanup();
    }
    std::vector<Scene*> stack;
    // Swapped out first, so code run by a scene's release sees an empty stack, not one with freed
    // entries.
    stack.swap(stack_);
    for (Scene* scene : stack) scene->release();
    if (running) running->release();
    scheduler_.clear();
    actions_.clear();
    sendCleanupToScene_ = false;
    animating_ = true;
    ended_ = false;
    design_ = {320, 480};
    interval_ = 1.0 / 60;
    // Built from interval_, so the default has to be restored on the line before.
    clock_ = FixedStep(interval_);
    frames_ = 0;
}

} // namespace eng
