/*
 * Turns the state of `water` into pictures, sound and timing. While the stream is held, each frame
 * narrows it and lowers its sound; once it has stopped, the pool and drain animations start, and
 * the last of them reports back through InitStopWater2End. That callback and the door touch both
 * call CheckClear, so the two goals can be met in either order. The effects volume belongs to the
 * whole app, so Init saves it before the fades change it and the destructor puts it back.
 */
#include "rooms/RoomProc006.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include <cmath>

// Advances one picture at most per call and then restarts the full period, so a slow frame never
// skips pictures. With a period of 0.1 and dt 0.04 the third call changes it. `frames` must not be
// empty, as its size is the divisor.
void AnimeInfo::tick(float dt) {
    timeLeft -= dt;
    if (timeLeft > 0) return;
    timeLeft = period;
    frame = (frame + 1) % static_cast<int>(frames.size());
    sprite->setTextureRect(frames[frame]);
}

RoomProc006::RoomProc006(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc006::~RoomProc006() {
    // The loop stops before the volume returns, so it does not swell on the way out. The
    // animations hold plain sprite pointers and are dropped while the sprites still exist.
    StopWaterSound();
    animations.clear();
    app->SetEffectsVolume(savedVolume);
}

void RoomProc006::Init() {
    RoomProcBase::Init();
    savedVolume = app->GetEffectsVolume();
    AddSprite(art::game_dot::room06_background, {160, 232});

    swimmer = AddSprite(art::game_dot::room06_fish, {240, 96});
    // Swims from x 240 to 80 and back, 4 s each way, turning round at each end.
    swimmer->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::EaseOut::create(eng::MoveBy::create(4, eng::Vec2(-160, 0)), 1.3f),
        eng::CallFuncN::create([this](eng::Node* n) { FlipChange(n); }),
        eng::EaseOut::create(eng::MoveBy::create(4, eng::Vec2(160, 0)), 1.3f),
        eng::CallFuncN::create([this](eng::Node* n) { FlipChange(n); }),
    })));

    const std::vector<eng::Rect> streamFrames = {art::game_dot::room06_stream0,
                                                 art::game_dot::room06_stream1};
    stream = AddSprite(streamFrames[0], {160 - 32, 259});
    animations.push_back(eng::adopt(new AnimeInfo(stream, streamFrames, 0.1f)));

    pool = AddSprite(art::game_dot::room06_pool, {160, 382});
    // Anchored at the bottom edge, so scaling the height to 0 lowers the surface instead of
    // shrinking the pool towards its middle.
    pool->setAnchorPoint({0.5f, 0});
    pool->setPosition(UIToGL(160, 382));

    const std::vector<eng::Rect> drainFrames = {art::game_dot::room06_drain0, art::game_dot::room06_drain1};
    drain = AddSprite(drainFrames[0], {192, 399});
    animations.push_back(eng::adopt(new AnimeInfo(drain, drainFrames, 0.1f)));

    door->setPosition(UIToGL(272, 334));
    player->SetPosition(UIToGL(47, 336));
    startDelay = 0.25f;
    state = StatePlay;
}

void RoomProc006::FlipChange(eng::Node* node) {
    auto* sprite = static_cast<eng::Sprite*>(node);
    sprite->setFlipX(!sprite->isFlipX());
}

void RoomProc006::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Touch* t = touches.front();
    // The water model takes view coordinates, while the door's hit test takes the GL point.
    water.TouchBegan(t->getLocationInView());
    if (doorOpened == 0 && IsHit(door, t->getLocation(), kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
        // Needed for a pool that drained before the door was opened.
        CheckClear();
    }
}

void RoomProc006::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    for (eng::Touch* t : touches) water.TouchMoved(t->getLocationInView());
}

void RoomProc006::TouchesEndedStatePlay(const eng::TouchSet&) {
    water.LetGo();
}

void RoomProc006::StopWaterSound() {
    // -1 means no loop is playing, so the destructor can call this again after the stream was shut
    // off.
    if (waterSound < 0) return;
    app->StopEffect(static_cast<unsigned>(waterSound));
    waterSound = -1;
}

void RoomProc006::tickStatePlay(float dt) {
    if (startDelay > 0) {
        startDelay -= dt;
        if (startDelay < 0 && water.IsFlowing()) {
            // Muted before the loop starts, so that the fade rises from silence.
            app->SetEffectsVolume(0);
            waterSound = static_cast<int>(app->PlayEffect(sound::running_water, true));
            fadeIn = 0.5f;
        }
    }
    if (fadeIn > 0) {
        fadeIn = std::max(fadeIn - dt, 0.0f);
        // fadeIn runs from 0.5 down to 0: at 0.25 the volume is half of savedVolume, at 0 all of
        // it.
        app->SetEffectsVolume(savedVolume * (1 - 2 * fadeIn));
    }
    // A finger lifted while the in-game layer passed no touches on never reached TouchesEnded.
    if (water.IsHolding() && eng::Director::instance().liveTouchCount() == 0) water.LetGo();
    if (water.GetWater() == Room006Stream::kHeld)
        tickStatePlaySubWaitStopWater(dt);
    else if (water.GetWater() == Room006Stream::kStopped)
        tickStatePlaySubInitStopWater2();
}

void RoomProc006::ApplyNarrowing(float a) {
    // The full width is scale 2. With `a` at 0.25 the stream is drawn at 1.5 and sounds at three
    // quarters of savedVolume.
    stream->setScaleX(2 - 2 * a);
    app->SetEffectsVolume(savedVolume * (1 - a));
}

void RoomProc006::tickStatePlaySubWaitStopWater(float dt) {
    if (water.Tick(dt) == Room006Stream::kShutOff) {
        StopWaterSound();
        // A fade still running would go on writing the volume in later frames, so it ends here.
        fadeIn = 0;
        app->SetEffectsVolume(savedVolume);
        stream->setScaleX(0);
        return;
    }
    if (water.IsNarrowing()) ApplyNarrowing(water.Narrowing());
}

void RoomProc006::tickStatePlaySubInitStopWater2() {
    // The pool waits 0.5 s and sinks for 2 s; the drain starts to close at 2.5 s, just as the pool
    // is empty, and is gone at 4.5 s.
    pool->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.5f),
        eng::ScaleTo::create(2, 2, 0),
    }));
    drain->runAction(eng::Sequence::create({
        eng::DelayTime::create(2.5f),
        eng::ScaleTo::create(2, 0, 2),
        eng::CallFunc::create([this] { InitStopWater2End(); }),
    }));
    // Must take the water out of kStopped, or tickStatePlay would start these actions again on the
    // next frame.
    water.StartDraining();
}

void RoomProc006::InitStopWater2End() {
    // The model has to know the pool is empty before CheckClear asks it for a way out.
    water.Drained();
    CheckClear();
}

void RoomProc006::CheckClear() {
    if (water.IsWayOut(doorOpened != 0)) state = StateInitMoveToDoor;
}

void RoomProc006::tickAnime(float dt) {
    for (auto& a : animations) a->tick(dt);
}

void RoomProc006::tickStateInitMoveToDoor() {
    const eng::Vec2 p = GLToUI(player->GetPosition());
    const float doorX = GLToUI(door->getPosition()).x;
    // The route steps down into the pool at (98, 367), crosses 210 - 98 = 112 points of floor, and
    // jumps back up to (249, 336), leaving 23 points to the door at 272.
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kRight, (70 - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(70, 336));
    player->AddActionJump(CharInfoPlayer::kRight, 0.4f, UIToGL(98, 367));
    player->AddActionMove(CharInfoPlayer::kRight, 112 * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(210, 367));
    player->AddActionJump(CharInfoPlayer::kRight, 0.4f, UIToGL(249, 336));
    player->AddActionMove(CharInfoPlayer::kRight, (doorX - 249) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(doorX, 336));
    LeaveThroughDoor();
}

void RoomProc006::tickStateMoveToDoor() {
    if (!player->IsEndAction()) return;
    // Ends the endless swim, whose callbacks point to this room, before the base carries on with
    // leaving.
    swimmer->stopAllActions();
    RoomProcBase::tickStateMoveToDoor();
}
