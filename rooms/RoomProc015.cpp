/*
 * Lets the player fall up to the ceiling, where the door hangs, once fallUp accepts the phone's
 * tilt. Touches can break the block beforehand; a block still there falls along and knocks the
 * door away, after which the room goes black and starts over. The tick starts the phases of
 * subState, while during the fall and the blackout the action callbacks DropEnd and FadeoutEnd
 * choose what follows. block becomes null once broken, and that decides how the fall ends.
 */
#include "rooms/RoomProc015.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include <cmath>

namespace {
const eng::Vec2 kBlockUI(96, 320);
const eng::Vec2 kLedgeUI(96, 104);
const eng::Vec2 kDoorUI(96, 130);
const eng::Vec2 kPlayerUI(239, 336);
} // namespace

RoomProc015::RoomProc015(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc015::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room15_background, {160, 232});
    ceilingLedge = AddSprite(art::game_dot::room15_ceiling_ledge, kLedgeUI);
    block = AddSprite(art::game_dot::room15_block, kBlockUI, 10);
    PlaceRoom();
    state = StatePlay;
}

// Where everything stands at the start, and again after the black restart.
void RoomProc015::PlaceRoom() {
    door->setPosition(UIToGL(kDoorUI));
    door->setRotation(180);
    // The door may have been touched open before the fall, so its closed picture is put back.
    door->setTextureRect(art::game_dot::door_closed);
    player->SetPosition(UIToGL(kPlayerUI));
    player->GetSprite()->setRotation(0);
    ceilingLedge->setPosition(UIToGL(kLedgeUI));
    if (block) block->setPosition(UIToGL(kBlockUI));
    fallUp.StartOver();
    doorOpened = 0;
    subState = kSubIdle;
}

void RoomProc015::didAccelerate(const eng::Acceleration& sample) {
    // Samples are dropped outside kSubIdle, and a non-finite one leaves the last tilt in place.
    // PlaceRoom does not reset tilt, so after a restart the stored value counts until the next
    // sample.
    if (subState != kSubIdle || !std::isfinite(sample.y)) return;
    tilt = Room015FallUp::TiltOf(sample.y);
}

void RoomProc015::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();
    if (block && IsHit(block, p) && block->getNumberOfRunningActions() == 0) BlockShake();
    // The door may be touched open while the player is still on the floor; the flag is kept until
    // tickStatePlaySubWaitOpenDoor reads it.
    if (doorOpened == 0 && IsHit(door, p, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc015::BlockShake() {
    const bool last = fallUp.HitBlock();
    auto se05 = [this] { app->PlayEffectAsync(sound::blip, false); };
    auto end = eng::CallFunc::create([this] { BlockShakeEnd(); });
    // On the last hit the block is hidden at once but stays in the batch for 0.25 seconds, so
    // AddDebris can still read its position before BlockShakeEnd removes it. On other hits the
    // moves add up to 0 and BlockShakeEnd changes nothing.
    if (last) {
        block->setVisible(false);
        block->runAction(
            eng::Sequence::create({eng::DelayTime::create(0.1f), eng::CallFunc::create(se05),
                                   eng::DelayTime::create(0.15f), eng::CallFunc::create(se05), end}));
    } else {
        se05();
        block->runAction(eng::Sequence::create(
            {eng::MoveBy::create(0.05f, {-2, 0}), eng::MoveBy::create(0.05f, {2, 0}),
             eng::MoveBy::create(0.05f, {2, 0}), eng::MoveBy::create(0.05f, {-2, 0}), end}));
    }
    AddDebris();
}

void RoomProc015::AddDebris() {
    for (int i = 0; i < 4; ++i) {
        SpriteUnRetina* piece =
            SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::room15_debris);
        piece->setScale(2);
        piece->setPosition(block->getPosition());
        batch->addChild(piece, 5);
        // Pieces 0 and 1 fly right, 2 and 3 left. Even ones go 64 across with a jump of 1.5 * 64 =
        // 96, odd ones 112 across with 1.5 * 96 = 144, and they end 128 lower.
        const float s = i < 2 ? 1.0f : -1.0f;
        const bool even = i % 2 == 0;
        const float w = even ? 64.0f : 112.0f;
        const float height = 1.5f * (even ? 64.0f : 96.0f);
        piece->runAction(eng::Sequence::create(
            {eng::JumpBy::create(0.7f, {s * w, -128}, height, 1), eng::RemoveSelf::create(true)}));
    }
}

void RoomProc015::BlockShakeEnd() {
    if (!fallUp.IsBroken() || !block) return;
    block->removeFromParentAndCleanup(true);
    block = nullptr;
}

void RoomProc015::tickStatePlay(float dt) {
    switch (subState) {
    case kSubIdle:
        tickStatePlaySubIdle(dt);
        break;
    case kSubInitDrop:
        tickStatePlaySubInitDrop();
        break;
    case kSubInitFadeout:
        tickStatePlaySubInitFadeout();
        break;
    case kSubWaitOpenDoor:
        tickStatePlaySubWaitOpenDoor();
        break;
    default:
        break;
    }
}

void RoomProc015::tickStatePlaySubIdle(float dt) {
    if (fallUp.TickTilt(tilt, dt)) subState = kSubInitDrop;
}

void RoomProc015::tickStatePlaySubInitDrop() {
    const eng::Vec2 start = player->GetPosition();
    // MoveTo needs absolute points, so the bounce is measured from where the fall began: up 208,
    // back to 204, then 208, 206 and 208 again.
    auto above = [&start](float dy) { return eng::Vec2(start.x, start.y + dy); };
    std::vector<eng::FiniteTimeAction*> fall = {eng::RotateTo::create(0, 180),
                                                eng::MoveBy::create(0.75f, {0, 208})};
    if (!block)
        fall.push_back(eng::CallFunc::create([this] { app->PlayEffectAsync(sound::landing_thud, false); }));
    for (eng::FiniteTimeAction* a :
         {static_cast<eng::FiniteTimeAction*>(eng::MoveTo::create(0.1f, above(204))),
          static_cast<eng::FiniteTimeAction*>(eng::MoveTo::create(0.05f, above(208))),
          static_cast<eng::FiniteTimeAction*>(eng::MoveTo::create(0.05f, above(206))),
          static_cast<eng::FiniteTimeAction*>(eng::MoveTo::create(0.05f, above(208))),
          static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(1.0f)),
          static_cast<eng::FiniteTimeAction*>(eng::CallFunc::create([this] { DropEnd(); }))})
        fall.push_back(a);
    player->GetSprite()->runAction(eng::Sequence::create(fall));

    if (block) {
        // The block falls up, knocks the door and its ledge off the ceiling. A block still vanishing
        // from its tenth touch counts as whole here and falls too, so the room starts over instead of
        // leaving the player on the ceiling with the door knocked away for good.
        block->stopAllActions();
        block->setVisible(true);
        // In 0.45 seconds the block covers 308 * 0.45 / 0.75 = 184.8, from UI y 320 to about 135,
        // close to the door at 130; that is when door and ledge start to move.
        block->runAction(eng::MoveBy::create(0.75f, {0, 308}));
        for (SpriteUnRetina* s : {door.get(), ceilingLedge.get()}) {
            // Taken before the move, so door and ledge end 129 above their start, the first 20
            // included.
            const eng::Vec2 from = s->getPosition();
            s->runAction(
                eng::Sequence::create({eng::DelayTime::create(0.45f), eng::MoveBy::create(0.05f, {0, 20}),
                                       eng::MoveTo::create(0.15f, {from.x, from.y + 129})}));
        }
        auto se05 = [this] { app->PlayEffectAsync(sound::blip, false); };
        batch->runAction(eng::Sequence::create({eng::DelayTime::create(0.45f), eng::CallFunc::create(se05),
                                                eng::DelayTime::create(0.05f), eng::CallFunc::create(se05),
                                                eng::DelayTime::create(0.05f), eng::CallFunc::create(se05)}));
    }
    // tickStatePlay has no case for this value; DropEnd, 2 seconds into the player's sequence,
    // moves on.
    subState = kSubDropping;
}

void RoomProc015::DropEnd() {
    subState = Room015FallUp::AfterFall(block != nullptr) == Room015FallUp::kStartOver ? kSubInitFadeout
                                                                                       : kSubWaitOpenDoor;
}

void RoomProc015::tickStatePlaySubInitFadeout() {
    app->PlayEffectAsync(sound::lights_out, false);
    SpriteUnRetina* cover =
        SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::frame_pixel);
    cover->setScaleX(288);
    cover->setScaleY(368);
    cover->setPosition(UIToGL(160, 232));
    cover->setOpacity(0);
    batch->addChild(cover, 999);
    // FadeoutEnd runs at 0.5 + 0.75 = 1.25 seconds, while the cover is opaque, so the jump back to
    // the start is not seen.
    cover->runAction(eng::Sequence::create({eng::FadeTo::create(0.5f, 255), eng::DelayTime::create(0.75f),
                                            eng::CallFunc::create([this] { FadeoutEnd(); }),
                                            eng::FadeTo::create(0.25f, 0), eng::RemoveSelf::create(true)}));
    subState = kSubFadingOut;
}

void RoomProc015::FadeoutEnd() {
    // A motion still running would pull its node away from the place PlaceRoom gives it.
    for (eng::Node* n : {static_cast<eng::Node*>(door.get()), static_cast<eng::Node*>(ceilingLedge.get()),
                         static_cast<eng::Node*>(player->GetSprite())})
        n->stopAllActions();
    if (block) {
        block->stopAllActions();
        block->setVisible(true);
    }
    PlaceRoom();
}

void RoomProc015::tickStatePlaySubWaitOpenDoor() {
    if (doorOpened != 0) state = StateInitMoveToDoor;
}

void RoomProc015::tickStateInitMoveToDoor() {
    const eng::Vec2 d = GLToUI(door->getPosition());
    // The door's UI y of 130 less 2 gives 128, the height the player reached by falling up from
    // 336 by 208, so he walks level along the ceiling.
    QueueWalkOutTo(CharInfoPlayer::kRight, UIToGL(d.x, d.y - 2));
}
