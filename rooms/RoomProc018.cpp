/*
 * Runs the tree puzzle as a small state machine around a Room018Tree, which holds the rules while
 * this class handles sprites, sounds and touches. A touch or swipe sets one of the SubInit states;
 * the next tick starts its animation and switches to the matching waiting state. The callback at
 * the end of the animation reports to the tree and returns to idle or goes on to a drop. Leaving
 * the room is tested in the idle state alone, so no animation is cut short by it.
 */
#include "rooms/RoomProc018.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include <cmath>

namespace {
const eng::Rect kKeyTolerance(-8, -8, 16, 16);
const eng::Vec2 kSlotUI(160, 384);
} // namespace

RoomProc018::RoomProc018(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc018::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    stump = AddSprite(art::game_dot::room18_stump, {160, 344});
    stump->setVisible(false);
    slot = AddSprite(art::game_dot::slot_plain, kSlotUI, 10);
    key = AddSprite(art::game_dot::room18_key, {111, 265}, 10);
    key->setVisible(false);
    felledTree = AddSprite(art::game_dot::room18_felled_tree, {160, 331.2f}, 10);
    // The anchor sits near the bottom of the picture, so the later tilt pivots close to the foot
    // of the tree.
    felledTree->setAnchorPoint({0.5f, 0.05f});
    felledTree->setVisible(false);
    crown = AddSprite(art::game_dot::room18_crown, {160, 219}, 100);
    trunk = AddSprite(art::game_dot::room18_trunk, {160, 348});
    trunk->setAnchorPoint({0.5f, 0.15f});
    AddSprite(art::game_dot::room18_floor, {160, 384});
    // Hidden at crown height. The 77-point drop takes the door from y 257 to 334, and the exit
    // walk's two extra points give 336, the player's own starting height.
    door->setPosition(UIToGL(208, 257));
    door->setVisible(false);
    player->SetPosition(UIToGL(47, 336));
    state = StatePlay;
}

void RoomProc018::UpdateSelectItem(bool selected) {
    slot->setTextureRect(selected ? art::game_dot::slot_selected : art::game_dot::slot_plain);
}

void RoomProc018::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    TouchesBeganStatePlaySubIdle(touches.front()->getLocation());
}

// The door is tried first, then the key, and both return at once, so one touch can't also work the
// slot or shake the crown.
void RoomProc018::TouchesBeganStatePlaySubIdle(const eng::Vec2& p) {
    if (tree.GetDoor() == Room018Tree::kDoorOnFloor && IsHit(door, p, kDoorTolerance)) {
        if (tree.TouchDoor()) {
            ShowDoorOpen();
            key->setVisible(false);
            UpdateSelectItem(false);
        } else {
            PlayDoorSound();
        }
        return;
    }
    if (tree.GetKey() == Room018Tree::kKeyOnFloor && IsHit(key, p, kKeyTolerance)) {
        tree.TakeKey();
        app->PlayEffectAsync(sound::item_picked_up, false);
        key->setPosition(UIToGL(kSlotUI));
        return;
    }
    if (IsHit(slot, p) && tree.TouchSlot()) app->PlayEffectAsync(sound::slot_selected, false);
    // Runs even when the slot wasn't hit, which keeps the slot's picture in step with the tree's
    // selection.
    UpdateSelectItem(tree.IsItemSelected());
    if (subState == SubIdle) {
        if (tree.CanShake() && IsHit(crown, p)) subState = SubInitShake;
        // Clears the swipe, so the next move sets a fresh starting point instead of measuring from
        // the previous gesture.
        swipeStart = eng::Vec2(0, 0);
    }
}

void RoomProc018::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    if (touches.empty() || subState != SubIdle) return;
    TouchesMovedStatePlaySubIdle(touches.front()->getLocationInView());
}

void RoomProc018::TouchesMovedStatePlaySubIdle(const eng::Vec2& ui) {
    if (!tree.CanFell()) return;
    if (swipeStart.x == 0 && swipeStart.y == 0) {
        swipeStart = ui;
        return;
    }
    // Compares the first recorded point with the current one, so a slow swipe made of many short
    // moves counts as a whole. Leaving idle here also stops further moves of the same finger from
    // felling the tree twice.
    if (Room018Tree::IsFellingSwipe(swipeStart, ui)) subState = SubInitDropTree;
}

void RoomProc018::TouchesEndedStatePlay(const eng::TouchSet&) {}

void RoomProc018::tickStatePlay(float) {
    switch (subState) {
    case SubIdle:
        tickStatePlaySubIdle();
        break;
    case SubInitShake:
        tickStatePlaySubInitShake();
        break;
    case SubInitDropDoor:
        tickStatePlaySubInitDropDoor();
        break;
    case SubInitDropKey:
        tickStatePlaySubInitDropKey();
        break;
    case SubInitDropTree:
        tickStatePlaySubInitDropTree();
        break;
    // The remaining states wait for a running animation, whose callback moves subState on.
    default:
        break;
    }
}

void RoomProc018::tickStatePlaySubIdle() {
    if (tree.IsEnableClear()) state = StateInitMoveToDoor;
}

// Crown and trunk rock for the same 0.45 seconds, three steps of 0.15, so the one callback on the
// trunk marks the end of both. Switching to SubShake right away keeps the next tick from starting
// the shake again.
void RoomProc018::tickStatePlaySubInitShake() {
    app->PlayEffectAsync(sound::crack, false);
    const eng::Vec2 p = crown->getPosition();
    crown->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.15f, eng::Vec2(p.x - 8, p.y)),
        eng::MoveTo::create(0.15f, eng::Vec2(p.x + 8, p.y)),
        eng::MoveTo::create(0.15f, p),
    }));
    trunk->runAction(eng::Sequence::create({
        eng::RotateTo::create(0.15f, -3),
        eng::RotateTo::create(0.15f, 3),
        eng::RotateTo::create(0.15f, 0),
        eng::CallFunc::create([this] { InitShakeEnd(); }),
    }));
    subState = SubShake;
}

void RoomProc018::InitShakeEnd() {
    // The tree decides what this shake brought down; a drop begins on the next tick, otherwise the
    // room is idle again.
    switch (tree.ShakeEnded()) {
    case Room018Tree::kDropDoor:
        subState = SubInitDropDoor;
        break;
    case Room018Tree::kDropKey:
        subState = SubInitDropKey;
        break;
    case Room018Tree::kDropNothing:
        subState = SubIdle;
        break;
    }
}

// Shows the sprite and lets it fall 77 points in 0.15 seconds, then bounce 2 points up and back in
// another 0.05. The given member function runs last, so the tree hears of the landing after the
// sprite has come to rest.
void RoomProc018::DropSprite(eng::Node* sprite, void (RoomProc018::*end)()) {
    sprite->setVisible(true);
    const eng::Vec2 p = sprite->getPosition();
    // UI points grow downwards, engine points upwards.
    sprite->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.15f, eng::Vec2(p.x, p.y - 77)),
        eng::CallFunc::create([this] { app->PlayEffectAsync(sound::landing_thud, false); }),
        eng::MoveTo::create(0.025f, eng::Vec2(p.x, p.y - 75)),
        eng::MoveTo::create(0.025f, eng::Vec2(p.x, p.y - 77)),
        eng::CallFunc::create([this, end] { (this->*end)(); }),
    }));
}

void RoomProc018::tickStatePlaySubInitDropDoor() {
    DropSprite(door, &RoomProc018::InitDropDoorEnd);
    subState = SubDropDoor;
}

void RoomProc018::InitDropDoorEnd() {
    tree.DoorLanded();
    subState = SubIdle;
}

void RoomProc018::tickStatePlaySubInitDropKey() {
    DropSprite(key, &RoomProc018::InitDropKeyEnd);
    subState = SubDropKey;
}

void RoomProc018::InitDropKeyEnd() {
    tree.KeyLanded();
    subState = SubIdle;
}

void RoomProc018::tickStatePlaySubInitDropTree() {
    crown->setVisible(false);
    trunk->setVisible(false);
    felledTree->setVisible(true);
    stump->setVisible(true);
    app->PlayEffectAsync(sound::tree_crash, false);
    const eng::Vec2 p = felledTree->getPosition();
    // The picture is set 26 points to the right and tilted by 15 degrees before it sinks. Starting
    // at y 331.2, a fall of 288 ends at 619.2, below the 480-point screen.
    felledTree->setPosition(eng::Vec2(p.x + 26, p.y));
    felledTree->setRotation(15);
    felledTree->runAction(eng::Sequence::create({
        eng::EaseIn::create(eng::MoveBy::create(1.5f, eng::Vec2(0, -288)), 2),
        eng::CallFunc::create([this] { InitDropTreeEnd(); }),
    }));
    subState = SubDropTree;
}

void RoomProc018::InitDropTreeEnd() {
    tree.TreeFelled();
    subState = SubIdle;
}

void RoomProc018::tickStateInitMoveToDoor() {
    const eng::Vec2 p = player->GetPosition();
    const eng::Vec2 d = door->getPosition();
    const float y = d.y - 2; // two points below the door's centre on screen
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kRight,
                          std::fabs(UIToGL(142, 0).x - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(UIToGL(142, 0).x, y));
    // The jump goes from x 142 to 178, which clears the stump at 160 by 18 points on either side
    // of its centre. The walking times are taken from the legs before and after it.
    player->AddActionJump(CharInfoPlayer::kRight, 0.4f, eng::Vec2(UIToGL(178, 0).x, y));
    player->AddActionMove(CharInfoPlayer::kRight,
                          std::fabs(d.x - UIToGL(178, 0).x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(d.x, y));
    LeaveThroughDoor();
}
