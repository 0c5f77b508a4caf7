/*
 * Spends each frame's time on the actions attached to nodes. ActionManager::update passes dt to
 * the step of its live, unpaused entries; a timed action turns elapsed time into progress from 0
 * to 1 and calls update, which writes to the node, while an instant calls update once per start.
 * Composites step their children themselves and hand unused time on as overshoot. startWithTarget
 * must run before step, because it resets counters and reads the node's starting values. stop
 * clears target_, and that null is how composites notice, even in the middle of a step, that they
 * were stopped.
 */
#include "engine/action/Action.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace eng {

namespace {

// Time a finished child leaves for the next one: an instant takes none of it.
float leftover(FiniteTimeAction* action, float given) {
    // Composites are intervals too, so a nested sequence or spawn reports its own unused time
    // here.
    if (auto* timed = dynamic_cast<ActionInterval*>(action)) return timed->getOvershoot();
    return given;
}

// Skips null entries and returns the summed durations through total: children of 0.5 s, null and
// 0.25 s give two entries and a total of 0.75. Instants add 0.
std::vector<RefPtr<FiniteTimeAction>> collect(const std::vector<FiniteTimeAction*>& actions, float& total) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        out.emplace_back(a);
        total += a->getDuration();
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Bases

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    // The null target marks the action as stopped; enclosing composites test it before they go on.
    target_ = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

// A negative duration becomes 0. Such an action finishes on its first step, so step never divides
// by a zero duration.
bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(duration, 0.0f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    overshoot_ = 0;
    stepped_ = false;
}

bool ActionInterval::isDone() const {
    // Without stepped_ a zero-length action would count as done before its end value was ever
    // applied.
    return stepped_ && elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::step(float dt) {
    stepped_ = true;
    elapsed_ += std::max(dt, 0.0f);
    const bool finished = elapsed_ + kTimeEpsilon >= duration_;
    // With a duration of 0.5 and 0.49 elapsed, a dt of 0.03 gives 0.52 and an overshoot of 0.02.
    // An end reached slightly early through the epsilon gives 0, not a negative time.
    overshoot_ = finished ? std::max(elapsed_ - duration_, 0.0f) : 0.0f;
    // Exactly 1 at the end so end values are exact.
    update(finished ? 1.0f : elapsed_ / duration_);
}

float ActionInterval::getOvershoot() const {
    return overshoot_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Cleared on each start, so a Repeat can run the same instant again.
    done_ = false;
}

void ActionInstant::step(float) {
    update(1.0f);
    done_ = true;
}

// ---------------------------------------------------------------------------------------------------
// Movement

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so a move inside a sequence begins where the earlier
    // actions left the node.
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->by_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    // end_ must be set before the base start, which derives delta_ from it. Each start adds to the
    // current position: (10, 0) repeated three times from x = 5 ends at x = 35.
    end_ = target->getPosition() + by_;
    MoveTo::startWithTarget(target);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    // A zero or negative count still makes one arc.
    a->jumps_ = std::max(jumps, 1);
    return autoreleased(a);
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(end_);
        return;
    }
    const float hops = t * static_cast<float>(jumps_);
    const float f = hops - std::floor(hops);
    // f is the progress within the current hop, and 4f(1 - f) is 0 at both ends and 1 in the
    // middle. With height 40 and 2 jumps, t = 0.25 gives f = 0.5 and a lift of 40; t = 0.5 gives f
    // = 0 and a lift of 0.
    const float lift = height_ * 4.0f * f * (1.0f - f);
    target_->setPosition(start_ + delta_ * t + Vec2(0, lift));
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->by_ = delta;
    a->height_ = height;
    a->jumps_ = std::max(jumps, 1);
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    // As in MoveBy, the end point must be known before the base start computes delta_.
    end_ = target->getPosition() + by_;
    JumpTo::startWithTarget(target);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->end_ = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The short way round: the difference folded into [-180, 180].
    float diff = std::fmod(end_ - start_, 360.0f);
    // From 350 to 10 the raw difference is -340, which the next line turns into +20; from 10 to
    // 350 it is 340, which becomes -20 here.
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    delta_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The last write is end_ itself, so a turn from 350 to 10 passes through angles above 360 but
    // leaves the node at 10, not 370.
    target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->by_ = degrees;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    // Bypasses RotateTo's start on purpose of the folding there: a relative turn of 720 degrees
    // must stay two full turns.
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    delta_ = by_;
    end_ = start_ + by_;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->byX_ = scaleX;
    a->byY_ = scaleY;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    // Here the base start comes first, because the end is a product of the start scale it reads: a
    // node at 2 scaled by 1.5 ends at 3. Repeated runs multiply up.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setOpacity(to_);
        return;
    }
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // The fraction is cut off, so 0 to 255 at t = 0.5 gives 127. The clamp keeps the value within
    // what uint8_t can hold before the cast.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    // Only the end is fixed. from_ is still read at the start, so a node at opacity 200 fades from
    // 200, not from 0.
    a->to_ = 255;
    return autoreleased(a);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

float DelayTime::quietTime() const {
    // The step that ends the delay is not quiet: what follows it in a sequence starts in that step.
    return std::max(duration_ - elapsed_, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Composition

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Sequence();
    float total = 0;
    a->actions_ = collect(actions, total);
    // The sum is the length an enclosing action sees. The sequence itself ends when its last child
    // does, not when this time is reached.
    a->initWithDuration(total);
    return autoreleased(a);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    started_ = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped as they finished, and later
    // ones have not been started.
    if (started_ && current_ < actions_.size()) actions_[current_]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const {
    // An empty sequence is therefore done after its first step, not before it.
    return started_ && current_ >= actions_.size();
}

void Sequence::step(float dt) {
    if (!target_) return;
    stepped_ = true;
    elapsed_ += std::max(dt, 0.0f);
    overshoot_ = 0;
    float remaining = std::max(dt, 0.0f);
    if (!started_) {
        // The first child starts on the first step, so it sees the node as it is then.
        started_ = true;
        if (!actions_.empty()) actions_[0]->startWithTarget(target_);
    }
    // Several children may run in one step. With a 0.5 s delay at 0.49, a call and then a move, a
    // dt of 0.03 ends the delay with 0.02 left, runs the call, and gives the move its first 0.02.
    while (current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_];
        child->step(remaining);
        if (!target_) return; // a child stopped us (stopAllActions, removal with clean-up)
        if (!child->isDone()) return;
        remaining = leftover(child, remaining);
        child->stop();
        ++current_;
        // Started only after the previous child has finished, so it reads the values that child
        // left on the node.
        if (current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    // Reached only when the last child has ended; the earlier returns leave the overshoot at 0.
    overshoot_ = remaining;
}

float Sequence::quietTime() const {
    // Only the child running now counts: the next one starts in the step that ends it.
    if (!started_ || current_ >= actions_.size()) return 0;
    return actions_[current_]->quietTime();
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* a = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* child : actions) {
        if (!child) continue;
        a->actions_.emplace_back(child);
        // The children run side by side, so the longest one sets the length.
        longest = std::max(longest, child->getDuration());
    }
    a->initWithDuration(longest);
    return autoreleased(a);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& child : actions_) child->startWithTarget(target);
}

void Spawn::stop() {
    for (auto& child : actions_)
        if (child->getTarget()) child->stop();
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    if (!stepped_) return false;
    // stop clears a child's target but not its progress, so children that finished in earlier
    // steps still report done here.
    for (const auto& child : actions_)
        if (!child->isDone()) return false;
    return true;
}

void Spawn::step(float dt) {
    if (!target_) return;
    stepped_ = true;
    dt = std::max(dt, 0.0f);
    elapsed_ += dt;
    // What is left after the child that finished last this step.
    float remaining = dt;
    for (size_t i = 0; i < actions_.size(); ++i) {
        RefPtr<FiniteTimeAction> child = actions_[i];
        if (!child->getTarget()) continue; // finished earlier
        child->step(dt);
        // A child's callback may have stopped the whole spawn; the remaining children must then
        // not be stepped.
        if (!target_) return;
        if (child->isDone()) {
            // The smallest leftover belongs to the child that ended last: with 0.04 and 0.01 s
            // left, the spawn hands on 0.01. An instant leaves all of dt.
            remaining = std::min(remaining, leftover(child, dt));
            child->stop();
        }
    }
    overshoot_ = isDone() ? remaining : 0.0f;
}

float Spawn::quietTime() const {
    float quiet = 0;
    bool any = false;
    for (const auto& child : actions_) {
        if (!child->getTarget()) continue; // finished
        // The child that acts soonest decides: delays with 2 s and 0.5 s left give 0.5, and a move
        // beside them gives 0. The flag any keeps the initial 0 from winning the minimum.
        quiet = any ? std::min(quiet, child->quietTime()) : child->quietTime();
        any = true;
    }
    return quiet;
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* a = new Repeat();
    a->inner_ = action;
    // Without an action there are no rounds, so step never touches the null inner_ and the repeat
    // is done after its first step.
    a->times_ = action ? times : 0;
    a->initWithDuration(action ? action->getDuration() * static_cast<float>(times) : 0.0f);
    return autoreleased(a);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    // Unlike a sequence, the first round reads the node's values now, not on the first step.
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const {
    return stepped_ && done_ >= times_;
}

void Repeat::step(float dt) {
    if (!target_) return;
    stepped_ = true;
    dt = std::max(dt, 0.0f);
    elapsed_ += dt;
    overshoot_ = 0;
    float remaining = dt;
    // One step may cover several rounds: with rounds of 0.1 s, a dt of 0.25 completes two and
    // gives the third 0.05.
    while (done_ < times_) {
        inner_->step(remaining);
        if (!target_) return;
        if (!inner_->isDone()) return;
        remaining = leftover(inner_, remaining);
        inner_->stop();
        ++done_;
        // The next round starts at once with the time left over.
        if (done_ < times_) inner_->startWithTarget(target_);
    }
    overshoot_ = remaining;
}

float Repeat::quietTime() const {
    // After the last round inner_ is stopped, so its quiet time no longer counts.
    return inner_ && done_ < times_ ? inner_->quietTime() : 0.0f;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* a = new RepeatForever();
    a->inner_ = action;
    // This is the length of one round. The action itself never reports done, so it runs until
    // something stops it.
    a->initWithDuration(action ? action->getDuration() : 0.0f);
    return autoreleased(a);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // With no inner action the step does nothing, yet the entry stays in the manager until it is
    // removed.
    if (!target_ || !inner_) return;
    stepped_ = true;
    dt = std::max(dt, 0.0f);
    elapsed_ += dt;
    float remaining = dt;
    // A round that takes no time ends the step, so an empty round cannot spin forever.
    for (;;) {
        inner_->step(remaining);
        if (!target_) return;
        if (!inner_->isDone()) return;
        remaining = inner_->getOvershoot();
        inner_->stop();
        // The restart reads the node afresh, so relative moves add up from round to round.
        inner_->startWithTarget(target_);
        // Tested after the restart, so the next frame finds a fresh round ready to step.
        if (inner_->getDuration() <= kTimeEpsilon) return;
    }
}

float RepeatForever::quietTime() const {
    return inner_ ? inner_->quietTime() : 0.0f;
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* a = new EaseIn();
    a->inner_ = action;
    a->rate_ = rate;
    // Sharing the inner duration lets the inherited step do the timing. The inner action's own
    // step is not called, so it must be one that does its work in update.
    a->initWithDuration(action ? action->getDuration() : 0.0f);
    return autoreleased(a);
}

void EaseIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action writes to the node itself, so it needs the target and its own start values.
    if (inner_) inner_->startWithTarget(target);
}

void EaseIn::stop() {
    if (inner_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void EaseIn::update(float t) {
    // With rate 2, half the time gives 0.25 of the way: a slow start. The end is passed as exactly
    // 1.
    if (inner_) inner_->update(t >= 1.0f ? 1.0f : std::pow(t, rate_));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* a = new EaseOut();
    a->inner_ = action;
    a->rate_ = rate;
    a->initWithDuration(action ? action->getDuration() : 0.0f);
    return autoreleased(a);
}

void EaseOut::update(float t) {
    // The mirror image of EaseIn: with rate 2, t = 0.5 gives 0.75, a fast start and a slow end.
    // Start and stop are inherited.
    if (inner_) inner_->update(t >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - t, rate_));
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    auto* a = new EaseInOut();
    a->inner_ = action;
    a->rate_ = rate;
    a->initWithDuration(action ? action->getDuration() : 0.0f);
    return autoreleased(a);
}

void EaseInOut::update(float t) {
    if (!inner_) return;
    float eased;
    if (t >= 1.0f)
        eased = 1.0f;
    else if (t < 0.5f)
        eased = 0.5f * std::pow(2.0f * t, rate_);
    else
        eased = 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), rate_);
    // The two halves meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    inner_->update(eased);
}

// ---------------------------------------------------------------------------------------------------
// Instants

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(float) {
    // With clean-up this stops the action that runs us; touch nothing afterwards.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
void CallFunc::update(float) {
    // Needs no target, unlike CallFuncN; an empty function is skipped and the instant still counts
    // as done.
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
void CallFuncN::update(float) {
    if (fn_ && target_) fn_(target_);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data,
                               std::function<void(void*)> discard) {
    auto* a = new CallFuncND();
    a->fn_ = std::move(fn);
    a->data_ = data;
    a->discard_ = std::move(discard);
    return autoreleased(a);
}

CallFuncND::~CallFuncND() {
    // Ownership of the data passes to fn_ with the call, so only data that was never handed over
    // is discarded.
    if (!called_ && discard_) discard_(data_);
}

void CallFuncND::update(float) {
    // The data is handed over once: a repeated call must not give the callee freed data.
    if (called_ || !fn_ || !target_) return;
    // Set before the call, so that a callback which runs this action again or releases it cannot
    // cause a second hand-over or a discard.
    called_ = true;
    fn_(target_, data_);
}

// ---------------------------------------------------------------------------------------------------
// ActionManager

void ActionManager::retire(Running& entry) {
    if (entry.removed) return;
    // Marked before stop, so a nested attempt to retire the same entry returns at once.
    entry.removed = true;
    entry.action->stop();
}

void ActionManager::compact() {
    // Erasing now would shift the indices that a running update relies on; update compacts when it
    // is finished.
    if (updating_ > 0) return;
    // Retired entries die after the list is consistent again: an action's destructor may run code.
    std::vector<Running> retired;
    auto keep =
        std::stable_partition(running_.begin(), running_.end(), [](const Running& r) { return !r.removed; });
    std::move(keep, running_.end(), std::back_inserter(retired));
    running_.erase(keep, running_.end());
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Running& r : running_)
        if (r.action.get() == action && !r.removed) return;
    RefPtr<Action> keep(action);
    action->startWithTarget(target);
    Running entry{keep, target, paused};
    // After 7 finished updates, an action added before or during the eighth is marked 7. The
    // eighth skips it and the ninth steps it first.
    entry.addedInUpdate = updates_;
    running_.push_back(std::move(entry));
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Running& r : running_)
        if (r.action.get() == action && !r.removed) {
            retire(r);
            // addAction allows one live entry per action, so there is no other to look for.
            break;
        }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    for (size_t i = 0; i < running_.size(); ++i)
        if (running_[i].target == target) retire(running_[i]);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Running& r : running_)
        if (r.target == target && !r.removed && r.action->getTag() == tag) {
            retire(r);
            break;
        }
    compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    // Returns the oldest live match without taking a reference for the caller.
    for (const Running& r : running_)
        if (r.target == target && !r.removed && r.action->getTag() == tag) return r.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    size_t n = 0;
    for (const Running& r : running_)
        if (r.target == target && !r.removed) ++n;
    return n;
}

float ActionManager::quietTime() const {
    float quiet = std::numeric_limits<float>::max();
    for (const Running& r : running_)
        if (!r.removed && !r.paused) quiet = std::min(quiet, r.action->quietTime());
    return quiet;
}

void ActionManager::pauseTarget(Node* target) {
    // Affects only entries already in the list; an action added later follows the paused argument
    // of addAction.
    for (Running& r : running_)
        if (r.target == target) r.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Running& r : running_)
        if (r.target == target) r.paused = false;
}

void ActionManager::update(float dt) {
    // A counter, not a flag, so a nested update leaves compacting to the outermost one.
    ++updating_;
    const unsigned long thisUpdate = updates_;
    // Index loop: steps may append (those wait for the next update) and retire entries.
    for (size_t i = 0; i < running_.size(); ++i) {
        if (running_[i].removed || running_[i].paused || running_[i].addedInUpdate == thisUpdate) continue;
        // Both stay alive through the step even if a callback drops them.
        RefPtr<Action> action = running_[i].action;
        RefPtr<Node> target(running_[i].target);
        action->step(dt);
        // The entry is looked up by index again because a step may have added actions and moved
        // the list's storage.
        if (!running_[i].removed && action->isDone()) retire(running_[i]);
    }
    // Raised only after the loop, so actions added by a step carry this update's number and are
    // skipped by it.
    ++updates_;
    --updating_;
    compact();
}

void ActionManager::clear() {
    // When called from inside a step this only marks and stops the entries; the running update
    // then skips them and drops them at its end.
    for (size_t i = 0; i < running_.size(); ++i) retire(running_[i]);
    compact();
}

} // namespace eng
