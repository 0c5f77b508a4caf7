/*
 * Drives a room from play to removal. A derived room calls Init and sets StatePlay; from there
 * tick runs one step per frame according to state. An opened door leads to StateInitMoveToDoor,
 * which queues the player's walk, then StateMoveToDoor waits for that queue, StateInitClear counts
 * down and shows the banner, and the banner's last action calls InitClearEnd, by default setting
 * StateWaitDelete. Touches reach the room's handlers only in StatePlay and StateClear.
 */
#include "rooms/RoomProcBase.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include <cmath>
#include <cstdio>

// Only stores its arguments. The batch, door and player stay null until Init, and tick uses the
// player unchecked, so Init must run before the first tick.
RoomProcBase::RoomProcBase(eng::Node* parent_, int walkOutDirection_)
    : parent(parent_), app(GameAppBase::shared()), walkOutDirection(walkOutDirection_) {}

RoomProcBase::~RoomProcBase() {
    // The banner is a child of parent, not of the batch, so it needs its own removal. The cleanup
    // also stops its actions, whose last callback uses this room.
    if (clearBanner) clearBanner->removeFromParentAndCleanup(true);
    if (overlay) overlay->removeFromParentAndCleanup(true);
    procs.clear();
    if (batch) {
        // Unregistered while the batch can still hand out its texture. The check on batch covers a
        // room whose Init never ran.
        DeleteUpdateNeedTexture(batch->getTexture());
        batch->removeFromParentAndCleanup(true);
    }
    player = nullptr;
}

// The door gets no position here; each room places it.
void RoomProcBase::Init() {
    batch = eng::SpriteBatchNode::create("game_dot.png", 120);
    AddUpdateNeedTexture(batch->getTexture());
    parent->addChild(batch, 10);
    door = SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::door_closed);
    door->setScale(2);
    batch->addChild(door, 10);
    player = eng::adopt(new CharInfoPlayer(batch));
}

eng::Vec2 RoomProcBase::UIToGL(float x, float y) {
    return eng::Director::instance().convertToGL({x, y});
}
eng::Vec2 RoomProcBase::GLToUI(const eng::Vec2& gl) {
    return eng::Director::instance().convertToUI(gl);
}

// The returned pointer is not an extra reference; the batch owns the sprite, so a room that keeps
// it stores it in a RefPtr. A 16 x 17 rect appears as 32 x 34 points.
SpriteUnRetina* RoomProcBase::AddSprite(const eng::Rect& atlasRect, const eng::Vec2& uiPos, int z) {
    SpriteUnRetina* s = SpriteUnRetina::createWithTexture(batch->getTexture(), atlasRect);
    s->setScale(2);
    s->setPosition(UIToGL(uiPos));
    batch->addChild(s, z);
    return s;
}

void RoomProcBase::tick(float dt) {
    if (doorSoundCooldown > 0) doorSoundCooldown = std::max(doorSoundCooldown - dt, 0.0f);
    tickProc(dt);
    tickFrameStart(dt);
    // The state is read once, so a step that changes it hands over on the next frame. The player
    // ticks afterwards, so a queue started here already advances in this frame.
    switch (state) {
    case StatePlay:
        tickStatePlay(dt);
        break;
    case StateInitMoveToDoor:
        tickStateInitMoveToDoor();
        break;
    case StateMoveToDoor:
        tickStateMoveToDoor();
        break;
    case StateInitClear:
        tickStateInitClear(dt);
        break;
    default:
        break;
    }
    player->tick(dt);
    tickFrameEnd(dt);
}

void RoomProcBase::TouchesBegan(const eng::TouchSet& touches) {
    if (state == StatePlay)
        TouchesBeganStatePlay(touches);
    else if (state == StateClear)
        TouchesBeganStateClear(touches);
}

void RoomProcBase::TouchesMoved(const eng::TouchSet& touches) {
    if (state == StatePlay) TouchesMovedStatePlay(touches);
}

void RoomProcBase::TouchesEnded(const eng::TouchSet& touches) {
    if (state == StatePlay)
        TouchesEndedStatePlay(touches);
    else if (state == StateClear)
        TouchesEndedStateClear(touches);
    // Released after the handlers, which still need GetTouch to find the finger, and in every
    // state, so one lifted during the walk-out doesn't stay tracked.
    for (eng::Touch* t : touches) {
        if (t == trackedTouch.get()) {
            trackedTouch = nullptr;
            break;
        }
    }
}

// While one finger is tracked, a set without it gives null even with take, so a second finger
// can't take over.
eng::Touch* RoomProcBase::GetTouch(const eng::TouchSet& touches, bool take) {
    for (eng::Touch* t : touches) {
        if (t == trackedTouch.get()) return t;
    }
    if (take && !trackedTouch && !touches.empty()) {
        trackedTouch = touches.front();
        return touches.front();
    }
    return nullptr;
}

bool RoomProcBase::IsHit(eng::Node* sprite, const eng::Vec2& glPoint, const eng::Rect& tolerance) {
    // Adds the two rects field by field: the door's {0, -20, 0, 20} with a margin of {-4, -4, 8,
    // 8} becomes {-4, -24, 8, 28}.
    eng::Rect t(tolerance.origin.x + hitMargin.origin.x, tolerance.origin.y + hitMargin.origin.y,
                tolerance.size.width + hitMargin.size.width, tolerance.size.height + hitMargin.size.height);
    return app->IsHit(sprite, glPoint, t);
}

void RoomProcBase::PlayDoorSound() {
    if (doorSoundCooldown > 0) return;
    app->PlayEffectAsync(sound::locked_door_rattle, false);
    doorSoundCooldown = 0.5f;
}

// Takes ownership of data, which must be an int made with new, and deletes it after use. The
// number 7 plays "se07".
void RoomProcBase::PlaySound(eng::Node*, void* data) {
    int* n = static_cast<int*>(data);
    char name[16];
    std::snprintf(name, sizeof name, "se%02d", *n);
    app->PlayEffectAsync(name, false);
    delete n;
}

void RoomProcBase::AddProcBGMVolumeFadeTo(float delay, float duration, float targetVolume) {
    procs.emplace_back(ProcBGMVolumeFadeTo::create(delay, duration, targetVolume));
}

void RoomProcBase::tickProc(float dt) {
    // Going backwards, an erase only shifts entries already ticked, and a procedure added during
    // the loop waits for the next frame. The local RefPtr keeps the current one alive throughout.
    for (size_t i = procs.size(); i-- > 0;) {
        eng::RefPtr<ProcBase> p = procs[i];
        p->tick(dt);
        if (p->IsWaitDelete()) procs.erase(procs.begin() + static_cast<long>(i));
    }
}

void RoomProcBase::ShowDoorOpen() {
    app->PlayEffectAsync(sound::door_open, false);
    door->setTextureRect(art::game_dot::door_open);
}

void RoomProcBase::OpenDoor() {
    ShowDoorOpen();
    state = StateInitMoveToDoor;
}

void RoomProcBase::tickStateInitMoveToDoor() {
    QueueWalkOut(walkOutDirection);
}

void RoomProcBase::QueueWalkOut(int d) {
    eng::Vec2 doorPos = door->getPosition();
    // GL y points up, so -2 puts the target two points below the door's position.
    QueueWalkOutTo(d, eng::Vec2(doorPos.x, doorPos.y - 2));
}

void RoomProcBase::QueueWalkOutTo(int d, const eng::Vec2& target) {
    // Measured to the door's x, not to target, so the walk time depends on the door alone. A
    // distance of 160 points takes 1.5 s, 80 points 0.75 s.
    float distance = std::fabs(door->getPositionX() - player->GetPosition().x);
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    // The walking speed, multiplied in this order: distance x kWalkSecondsPerPoint rounds differently,
    // and a walk that ends a frame later would change the rooms' timing.
    player->AddActionMove(d, distance / 160.0f * 30.0f * 0.05f, target);
    LeaveThroughDoor();
}

// Rooms must add their own moves before calling this, because it starts the queue.
void RoomProcBase::LeaveThroughDoor() {
    player->AddActionWait(CharInfoPlayer::kBack, 0.25f);
    player->AddActionFadeOut(CharInfoPlayer::kBack, 0.5f);
    player->StartAction();
    state = StateMoveToDoor;
}

void RoomProcBase::tickStateMoveToDoor() {
    if (!player->IsEndAction()) return;
    clearDelay = kClearDelay;
    state = StateInitClear;
}

void RoomProcBase::tickStateInitClear(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    // Drops any overshoot, so an overriding room can test for exactly 0 to see that the pause has
    // ended.
    clearDelay = 0;
    app->PlayEffectAsync(sound::clear_jingle, false);
    clearBanner = SpriteUnRetina::create("game_dot.png", art::game_dot::clear_banner);
    clearBanner->setScale(2);
    clearBanner->setPosition(UIToGL(160, 220));
    clearBanner->setOpacity(0);
    parent->addChild(clearBanner, 20);
    // The banner fades in while dropping 8 points, bounces up 4 and back, then holds for 1 s, so
    // InitClearEnd comes after about 1.35 s.
    clearBanner->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::FadeTo::create(0.15f, 255), eng::MoveTo::create(0.15f, UIToGL(160, 228))}),
        eng::MoveTo::create(0.1f, UIToGL(160, 224)),
        eng::MoveTo::create(0.1f, UIToGL(160, 228)),
        eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this] { InitClearEnd(); }),
    }));
    // Leaving StateInitClear at once keeps the next frame from making a second banner.
    state = StateClear;
}
