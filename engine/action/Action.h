#pragma once
// Actions change a node over time. Timing rules the game relies on, at a fixed 1/60 s step:
// - a timed action gets its first dt on the frame after it was started and ends on the frame its
//   elapsed time reaches its duration (a 0.5 s move ends on frame 30);
// - a sequence starts its next action in the same frame with the time left over, so instant actions
//   (calls, show, hide, place) behind a timed one run on the frame it ends;
// - a finished action is removed from its node in the frame it ends.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include <functional>
#include <initializer_list>
#include <vector>

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds (the action manager calls it once per frame).
    virtual void step(float dt);
    // t in 0..1: the action's progress.
    virtual void update(float t);
    // Seconds of coming steps that change nothing (a delay's time left): a host may sleep through
    // them. 0 when the next step may change the node or call out, as most actions do.
    virtual float quietTime() const { return 0; }

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // Time beyond the duration from the last step (what a sequence hands on).
    float getOvershoot() const;
    float getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float duration);
    // Time a step may fall short of the duration and still end the action (float accumulation of
    // 1/60 s steps).
    static constexpr float kTimeEpsilon = 1e-4f;
    float elapsed_ = 0;
    float overshoot_ = 0;
    bool stepped_ = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    bool done_ = false;
};

// Movement.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_, delta_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

private:
    Vec2 by_;
};

// A parabolic hop: `jumps` arcs of `height` points each on the way to the end point.
class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_, delta_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpBy : public JumpTo {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    Vec2 by_;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float start_ = 0, end_ = 0, delta_ = 0;
};

class RotateBy : public RotateTo {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

private:
    float by_ = 0;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 0, to_ = 0;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    float quietTime() const override;
};

// Composition.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;
    void update(float) override {}
    float quietTime() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool started_ = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;
    void update(float) override {}
    float quietTime() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;
    void update(float) override {}
    float quietTime() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1, done_ = 0;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float) override {}
    float quietTime() const override;

private:
    RefPtr<ActionInterval> inner_;
};

// Easing wraps a timed action and bends its progress curve.
class EaseIn : public ActionInterval {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    RefPtr<ActionInterval> inner_;
    float rate_ = 2;
};

class EaseOut : public EaseIn {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    void update(float t) override;
};

class EaseInOut : public EaseIn {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    void update(float t) override;
};

// Instants.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 position_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls fn with the action's target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

// Calls fn with the target and a data pointer given at creation (the callee owns the data). A call
// that never runs (its sequence was stopped) hands the data to `discard`, when one is given.
class CallFuncND : public ActionInstant {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> fn, void* data,
                              std::function<void(void*)> discard = nullptr);
    ~CallFuncND() override;
    void update(float t) override;

private:
    std::function<void(Node*, void*)> fn_;
    std::function<void(void*)> discard_;
    void* data_ = nullptr;
    bool called_ = false;
};

// Runs every node's actions once per frame, in the order they were added. An action added at any time
// before or during one update is first stepped by the next; actions stopped (or whose node is
// destroyed) from inside a step are never stepped again. Paused entries keep their place.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    size_t numberOfRunningActionsInTarget(Node* target) const;
    // Seconds the running actions stay quiet (the least of theirs; paused ones do not count); a very
    // large value when none runs.
    float quietTime() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void clear();

private:
    struct Running {
        RefPtr<Action> action;
        Node* target;
        bool paused;
        bool removed = false;
        unsigned long addedInUpdate = 0; // updates_ when added: not stepped by that update
    };
    // Stops an entry's action and marks it; the entry itself goes in compact().
    static void retire(Running& entry);
    // Drops retired entries, unless an update is walking the list.
    void compact();
    std::vector<Running> running_;
    unsigned long updates_ = 0; // finished update() calls
    int updating_ = 0;
};

} // namespace eng
