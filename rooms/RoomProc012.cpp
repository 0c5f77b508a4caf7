/*
 * Runs the bottle room: accelerometer samples feed the shake meter, which sets how many bubbles
 * are wanted and when the cap is ready to fly. subState passes from idle to full shake, to the
 * launch and then to the spray; a tap on the cap triggers the launch, and the ticks make the other
 * changes. The door may be tapped open at any point in play, but the player leaves after the spray
 * has ended. Bubbles are ticked and erased by the room, while drops are plain sprites that run
 * their own actions and remove themselves.
 */
#include "rooms/RoomProc012.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include <cmath>

namespace {
// 24 points either side, 16 below and 32 above the cap.
const eng::Rect kCapTolerance(-24, -16, 48, 48);
const eng::Vec2 kSprayStartUI(160, 352);
constexpr int kMaxDrops = 80;

} // namespace

// ---- one bubble

RoomProc012CarbonationInfo* RoomProc012CarbonationInfo::create(eng::SpriteBatchNode* batch) {
    auto* info = new RoomProc012CarbonationInfo(batch);
    info->Init();
    return eng::autoreleased(info);
}

RoomProc012CarbonationInfo::~RoomProc012CarbonationInfo() {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

void RoomProc012CarbonationInfo::Init() {
    // x is an even number from 146 to 170, and the bubble rises 68 points, from y 348 to 280.
    start = eng::Vec2(2.0f * static_cast<float>(73 + eng::RandomBelow(13)), 348);
    end = eng::Vec2(start.x, start.y - 68);
    duration = static_cast<float>(30 + 5 * eng::RandomBelow(10)) * 0.05f;
    wait = static_cast<float>(2 * eng::RandomBelow(5)) * 0.05f;
    sprite = SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::room12_bubble);
    sprite->setScale(2);
    sprite->setPosition(RoomProcBase::UIToGL(start));
    sprite->setVisible(false);
    batch->addChild(sprite, 11);
}

void RoomProc012CarbonationInfo::tick(float dt) {
    if (state == kStateWaitShow)
        tickStateWaitShow(dt);
    else if (state == kStateMove)
        tickStateMove(dt);
}

void RoomProc012CarbonationInfo::tickStateWaitShow(float dt) {
    wait -= dt;
    if (wait > 0) return;
    sprite->setVisible(true);
    state = kStateMove;
}

void RoomProc012CarbonationInfo::tickStateMove(float dt) {
    elapsed += dt;
    const float t = elapsed / duration;
    sprite->setPosition(RoomProcBase::UIToGL({start.x, start.y + (end.y - start.y) * t}));
    if (t < 1) return;
    sprite->setVisible(false);
    state = kStateFinished;
}

// ---- the room

RoomProc012::RoomProc012(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc012::~RoomProc012() {
    bubbles.clear();
}

void RoomProc012::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    AddSprite(art::game_dot::room12_lamp, {262, 314});
    AddSprite(art::game_dot::room12_ledge, {72, 120});
    AddSprite(art::game_dot::room12_bottle_back, {160, 304}, 10);
    liquid = AddSprite(art::game_dot::room12_liquid, {160, 352}, 11);
    // Anchored at the bottom, so the later ScaleTo lowers the liquid's top and leaves its base in
    // place.
    liquid->setAnchorPoint({0.5f, 0});
    liquid->setScaleX(2);
    liquid->setScaleY(1.5f);
    AddSprite(art::game_dot::room12_bottle_front, {160, 304}, 15);
    cap = AddSprite(art::game_dot::room12_cap, {159, 262}, 15);
    door->setPosition(UIToGL(64, 94));
    player->SetPosition(UIToGL(159, 240));
    state = StatePlay;
}

void RoomProc012::didAccelerate(const eng::Acceleration& sample) {
    // A NaN or infinite reading is dropped before it can reach the meter.
    if (!std::isfinite(sample.y)) return;
    if (shake.Sample(static_cast<float>(sample.y), subState) == Room012ShakeMeter::kPlayShakeSound)
        app->PlayEffectAsync(sound::shake_rustle, false);
}

void RoomProc012::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();
    if (doorOpened == 0 && IsHit(door, p, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
    if (subState == kSubShakeMax) TouchesBeganStatePlaySubShakeMax(p);
}

void RoomProc012::TouchesBeganStatePlaySubShakeMax(const eng::Vec2& p) {
    if (IsHit(cap, p, kCapTolerance)) subState = kSubInitShotCap;
}

void RoomProc012::tickCarbonationInfo(float dt, bool addBubbles) {
    // Runs backwards, so an erase does not move bubbles still to be ticked.
    for (size_t i = bubbles.size(); i-- > 0;) {
        bubbles[i]->tick(dt);
        if (bubbles[i]->IsWaitDelete()) bubbles.erase(bubbles.begin() + static_cast<long>(i));
    }
    // After the launch no bubbles are added, so those in flight rise out and the list empties.
    if (!addBubbles) return;
    const size_t wanted = static_cast<size_t>(shake.WantedBubbles());
    if (bubbles.size() < wanted) bubbles.emplace_back(RoomProc012CarbonationInfo::create(batch));
}

void RoomProc012::tickStatePlay(float dt) {
    switch (subState) {
    case kSubIdle:
        tickStatePlaySubIdle(dt);
        break;
    case kSubShakeMax:
        tickStatePlaySubShakeMax(dt);
        break;
    case kSubInitShotCap:
        tickStatePlaySubInitShotCap();
        break;
    case kSubShotCap:
        tickStatePlaySubShotCap(dt);
        break;
    default:
        break;
    }
}

void RoomProc012::tickStatePlaySubIdle(float dt) {
    tickCarbonationInfo(dt, true);
    if (!shake.tickIdle(dt)) return;
    clearDelay = 0; // the jitter clock
    subState = kSubShakeMax;
}

void RoomProc012::tickStatePlaySubShakeMax(float dt) {
    shake.tickShakeMax(dt);
    tickCarbonationInfo(dt, true);
    clearDelay += dt;
    if (clearDelay < 0.05f) return;
    clearDelay = 0;
    // Hops alternate between 2 up and 2 down, at least 0.05 seconds apart, so cap and player move
    // together and never drift from their places.
    jitter = jitter <= 0 ? 2.0f : -2.0f;
    const eng::Vec2 hop(0, jitter);
    cap->setPosition(cap->getPosition() + hop);
    player->SetPosition(player->GetPosition() + hop);
}

void RoomProc012::tickStatePlaySubInitShotCap() {
    app->PlayEffectAsync(sound::heavy_knock, false);
    // Up is positive in GL space: the player goes from about UI y 240 to -30, above the top of the
    // screen, and the cap flies with him.
    const eng::Vec2 up(0, 270);
    cap->runAction(eng::MoveBy::create(0.3f, up));
    player->AddActionMove(CharInfoPlayer::kFront, 0.3f, player->GetPosition() + up);
    player->StartAction();
    liquid->runAction(eng::ScaleTo::create(2.0f, 2.0f, 0.3f));
    sprayTime = 2.4f;
    subState = kSubShotCap;
}

void RoomProc012::tickStatePlaySubShotCap(float dt) {
    tickCarbonationInfo(dt, false);
    // One drop per tick for 2.4 seconds while fewer than 80 are live; the door is looked at after
    // that.
    if (sprayTime > 0) {
        sprayTime -= dt;
        if (liveDrops < kMaxDrops) AddShower();
        return;
    }
    if (doorOpened != 0) state = StateInitMoveToDoor;
}

void RoomProc012::AddShower() {
    ++liveDrops;
    SpriteUnRetina* drop = AddSprite(art::game_dot::room12_drop, kSprayStartUI, 15);
    drop->setOpacity(0);
    const int a = eng::RandomBelow(5);
    const int s = eng::RandomBelow(2);
    const int c = eng::RandomBelow(64);
    const int w = eng::RandomBelow(10);
    const float distance = static_cast<float>((a + 2) * 7) * (s == 1 ? -1.0f : 1.0f);
    const int h = 2 * (c + 16);
    // h runs from 32 to 158 and h / 4 is whole-number division: c = 24 gives h = 80, a jump of 21
    // * 0.05 = 1.05 seconds and a height of 120.
    const float jumpTime = static_cast<float>(h / 4 + 1) * 0.05f;
    // Spawn lasts as long as its longer branch, here the fade: 0.5 + 0.8 * 1.05 = 1.34 seconds
    // against 1.05, so the drop has faded out before it is removed. The count goes down before
    // RemoveSelf, because removal with cleanup ends the sprite's actions.
    drop->runAction(eng::Sequence::create({
        eng::DelayTime::create(static_cast<float>(w) * 0.05f),
        eng::FadeTo::create(0, 255),
        eng::Spawn::create({
            eng::JumpBy::create(jumpTime, eng::Vec2(distance, 0), 1.5f * static_cast<float>(h), 1),
            eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0.8f * jumpTime, 0)}),
        }),
        eng::CallFunc::create([this] { ShowerMoveEnd(); }),
        eng::RemoveSelf::create(true),
    }));
}

void RoomProc012::ShowerMoveEnd() {
    --liveDrops;
}

void RoomProc012::tickStateInitMoveToDoor() {
    const eng::Vec2 d = GLToUI(door->getPosition());
    const eng::Vec2 p = GLToUI(player->GetPosition());
    // The zero-length move shifts him over the door while he is still above the screen, so the
    // fall that follows is straight down.
    player->AddActionMove(CharInfoPlayer::kFront, 0, UIToGL(d.x, p.y));
    player->AddActionMove(CharInfoPlayer::kFront, 0.3f, UIToGL(d.x, d.y + 2));
    player->AddActionPlayEffect(sound::landing_thud);
    // A small bounce: from y 96 up to 88 and back to 96.
    player->AddActionMove(CharInfoPlayer::kFront, 0.1f, UIToGL(d.x, d.y - 6));
    player->AddActionMove(CharInfoPlayer::kFront, 0.1f, UIToGL(d.x, d.y + 2));
    player->AddActionPlayEffect(sound::landing_thud);
    LeaveThroughDoor();
}
