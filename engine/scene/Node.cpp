/*
 * Keeps a tree of nodes in which a parent holds one reference to each child, while the child's
 * link back to its parent holds none. Entering and leaving the running state passes down the tree
 * and resumes or pauses the node's scheduled functions and actions, which live in the Director's
 * shared managers under the node as key. Adding or reordering children only marks the list dirty;
 * it is sorted when next looked up or drawn. Drawing walks the tree from the root, multiplying
 * each node's transform onto its parent's.
 */
#include "engine/scene/Node.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
// Insertion stamps, shared by every node so reordering puts a child after its equals.
unsigned nextArrival = 0;

// scheduleUpdate and unscheduleUpdate meet through this key, so a function scheduled on a node
// under the same string would be dropped by unscheduleUpdate.
const std::string kUpdateKey = "__update";

// The children as they are now, each kept alive while a callback works on it.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}
} // namespace

Node::Node() = default;

Node* Node::create() {
    auto* node = new Node;
    node->init();
    return autoreleased(node);
}

// The managers know this node by its address, so its entries must go before the memory does. The
// list is emptied before any child is released, and each parent_ is cleared first because a child
// held elsewhere outlives this node.
Node::~Node() {
    Director& director = Director::instance();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAll(this);
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() {
    return true;
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

// A null child is ignored, and one that already has a parent stays where it is. onEnter comes
// last, so it sees the parent, order and tag already set and may itself remove the child again.
void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    if (child->parent_) {
        Log("addChild: node already has a parent");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // If onExit or cleanup removes the child, that nested call gives up the parent's reference;
    // this one keeps the pointer valid until the end.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup may have removed it already.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // A callback of one child may remove or move its siblings, hence the parent check on each.
    // Children added by such callbacks are not in the snapshot and stay.
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this) detachChild(child.get(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // The fresh stamp moves the child behind others of equal order, even when zOrder itself has
    // not changed.
    child->arrival_ = nextArrival++;
    childrenDirty_ = true;
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

// When several children share the tag, the first in drawing order is returned.
Node* Node::getChildByTag(int tag) const {
    if (tag == kInvalidTag) return nullptr;
    sortChildrenIfNeeded();
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// Sorts by z order, then by stamp: (z 1, stamp 5), (z 0, stamp 7), (z 1, stamp 2) become stamps 7,
// 2, 5. Stamps differ between siblings, so the unstable sort still gives one fixed order.
void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Actions.

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added as paused, and onEnter resumes it.
    Director::instance().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::instance().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) Director::instance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::instance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::instance().getActionManager().getActionByTag(tag, const_cast<Node*>(this));
}

size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// Scheduling.

void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void Node::unscheduleUpdate() {
    unschedule(kUpdateKey);
}

void Node::update(float) {}

void Node::schedule(Scheduler::Function fn, const std::string& key, Scheduler::Pace pace) {
    Director::instance().getScheduler().schedule(this, key, std::move(fn), !running_, pace);
}

void Node::unschedule(const std::string& key) {
    Director::instance().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllSelectors() {
    Director::instance().getScheduler().unscheduleAll(this);
}

// Lifecycle.

void Node::onEnter() {
    // Running first: a child added while the others enter is entered by addChild itself.
    running_ = true;
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && !child->running_) child->onEnter();
    Director& director = Director::instance();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
}

// The flag falls first, so a child added by a callback during the exit is not entered.
void Node::onExit() {
    running_ = false;
    Director& director = Director::instance();
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this) child->cleanup();
}

// Transforms.

Affine Node::nodeToParentTransform() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cosR = std::cos(radians), sinR = std::sin(radians);
    Affine t;
    // Clockwise on screen with y up.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    // With content 100 x 40, anchor (0.5, 0.5), position (200, 100) and no rotation or scale, the
    // pivot is (50, 20) and the origin lands on (150, 80). With ignoreAnchor_ it lands on (200,
    // 100), the position itself.
    const Vec2 pivot(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // The pivot lands on the position, or on position + pivot when the anchor only pivots.
    const Vec2 at = ignoreAnchor_ ? position_ + pivot : position_;
    t.tx = at.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = at.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor goes on the left, so a point passes through the node's own transform first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// Drawing.

void Node::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    const Affine transform = parentTransform.concat(nodeToParentTransform());
    sortChildrenIfNeeded();
    // Children of negative order are drawn behind the node, the others over it. The second loop
    // goes on from the same index, which relies on the sort above and on children_ not changing
    // while drawing.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

void Node::draw(Renderer&, const Affine&) {}

} // namespace eng
