/*
 * Runs a maze in which one touch moves the player a step towards the finger and sends the door a
 * step as well, with Room020Maze deciding where both may go. After touches, and at intervals while
 * idle, the two positions are judged: the room goes on, starts over behind a fade, or is cleared.
 * Starting over and clearing each have an init state that launches the actions and a waiting state
 * that their callback ends.
 */
#include "rooms/RoomProc020.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"

namespace {
const eng::Vec2 kDoorStartUI(256, 92);
const eng::Vec2 kPlayerStartUI(63, 368);
constexpr float kStepTime = 0.15f;
// Longer than a step of 0.15 seconds, so a check that follows a step by this interval sees where
// the pieces came to rest.
constexpr float kCheckInterval = 0.5f;
} // namespace

RoomProc020::RoomProc020(eng::Node* parent) : RoomProcBase(parent) {
    hitMargin = eng::Rect(-16, -16, 32, 32);
    Init();
}

void RoomProc020::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room20_background, {160, 232});
    door->setPosition(UIToGL(kDoorStartUI));
    player->SetPosition(UIToGL(kPlayerStartUI));
    state = StatePlay;
}

void RoomProc020::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, true);
    if (!t) return;
    if (subState == SubIdle) MoveProcCore(t->getLocationInView());
    if (doorOpened == 0 && IsHit(door, t->getLocation(), kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc020::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (t && subState == SubIdle) MoveProcCore(t->getLocationInView());
}

void RoomProc020::TouchesEndedStatePlay(const eng::TouchSet&) {}

void RoomProc020::MoveProcCore(const eng::Vec2& touchUI) {
    SpriteUnRetina* playerSprite = player->GetSprite();
    const eng::Vec2 p = GLToUI(playerSprite->getPosition());
    const eng::Vec2 s = Room020Maze::GetStepDirection(p, touchUI);
    // A running step blocks a new one, so moves of the finger in the meantime are dropped rather
    // than queued.
    if ((s.x != 0 || s.y != 0) && playerSprite->getNumberOfRunningActions() == 0) {
        eng::Vec2 r = UIToRoom(p);
        // StepPlayer works on r itself; when it returns false neither the player nor the door
        // moves.
        if (Room020Maze::StepPlayer(r, s)) {
            playerSprite->runAction(eng::MoveTo::create(kStepTime, UIToGL(RoomToUI(r))));
            app->PlayEffectAsync(sound::object_moved, false);
            if (door->getNumberOfRunningActions() == 0) {
                const eng::Vec2 d = GLToUI(door->getPosition());
                eng::Vec2 rd = UIToRoom(d);
                Room020Maze::StepDoor(rd, s);
                door->runAction(eng::MoveTo::create(kStepTime, UIToGL(RoomToUI(rd))));
            }
        }
    }
    // Runs even when no step was taken. A step begun just now hasn't moved the sprites yet, so its
    // outcome is left to a later check.
    CheckPosition();
}

void RoomProc020::CheckPosition() {
    // Restarts the idle countdown, so the timed check comes half a second after the latest check
    // of either kind.
    checkTimer = kCheckInterval;
    const int count =
        Room020Maze::GetFadeoutPosCount(GLToUI(door->getPosition()), GLToUI(player->GetPosition()));
    switch (Room020Maze::Judge(count, doorOpened != 0)) {
    case Room020Maze::kStartOver:
        subState = SubInitFadeout;
        break;
    case Room020Maze::kClear:
        subState = SubInitClear;
        break;
    case Room020Maze::kGoOn:
        break;
    }
}

void RoomProc020::tickStatePlay(float dt) {
    switch (subState) {
    case SubIdle:
        tickStatePlaySubIdle(dt);
        break;
    case SubInitFadeout:
        tickStatePlaySubInitFadeout();
        break;
    case SubInitClear:
        tickStatePlaySubInitClear();
        break;
    default:
        break;
    }
}

void RoomProc020::tickStatePlaySubIdle(float dt) {
    checkTimer -= dt;
    if (checkTimer <= 0) CheckPosition();
}

void RoomProc020::tickStatePlaySubInitFadeout() {
    app->PlayEffectAsync(sound::lights_out, false);
    SpriteUnRetina* cover =
        SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::frame_pixel);
    cover->setScaleX(288);
    cover->setScaleY(368);
    cover->setPosition(UIToGL(160, 232));
    cover->setOpacity(0);
    batch->addChild(cover, 999);
    // The cover is opaque after 0.5 seconds and stays so for 0.75, so FadeoutEnd puts the pieces
    // back out of sight at 1.25. That callback also returns to idle, which makes the maze playable
    // during the last 0.25 seconds of fading.
    cover->runAction(eng::Sequence::create({
        eng::FadeTo::create(0.5f, 255),
        eng::DelayTime::create(0.75f),
        eng::CallFunc::create([this] { FadeoutEnd(); }),
        eng::FadeTo::create(0.25f, 0),
        eng::RemoveSelf::create(),
    }));
    subState = SubFadeout;
}

void RoomProc020::FadeoutEnd() {
    // A step still under way would carry a piece off its start again.
    door->stopAllActions();
    player->GetSprite()->stopAllActions();
    // Only the positions are reset; doorOpened is left alone, so a door already opened stays open
    // for the next try.
    door->setPosition(UIToGL(kDoorStartUI));
    player->SetPosition(UIToGL(kPlayerStartUI));
    subState = SubIdle;
}

void RoomProc020::tickStatePlaySubInitClear() {
    // Steps still running would pull against the moves to the centre, so they are stopped first.
    door->stopAllActions();
    player->GetSprite()->stopAllActions();
    door->runAction(eng::MoveTo::create(kStepTime, UIToGL(160, 232)));
    player->GetSprite()->runAction(eng::Sequence::create({
        // Both moves take the same time, so the player's callback stands for the door's arrival
        // too.
        eng::MoveTo::create(kStepTime, UIToGL(160, 232)),
        eng::CallFunc::create([this] { SubInitClearEnd(); }),
    }));
    subState = SubClear;
}

void RoomProc020::SubInitClearEnd() {
    state = StateInitMoveToDoor;
}

void RoomProc020::tickStateInitMoveToDoor() {
    // No walk is queued, because player and door have already met at the centre.
    LeaveThroughDoor();
}
