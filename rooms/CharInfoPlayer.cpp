/*
 * Plays a queue of actions on one sprite. The Add calls append entries, StartAction switches to
 * kActing, and from then on a tick takes the next entry whenever the sprite has no running action,
 * until the empty queue sets kFinished. The sprite's own actions thus do the timing, while
 * tickAnimation swaps the walking and climbing pictures beside them. Both halves share direction,
 * currentType, animFrame and animTimer, which the queue step sets before the animation step reads
 * them.
 */
#include "rooms/CharInfoPlayer.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"

namespace {
using namespace art::game_dot;
// Start pictures of directions 0..3 (left, right mirrored, front, back).
constexpr eng::Rect kStartPicture[4] = {player_stand, player_stand, player_front, player_back};
// The two steps of walking (the first is also the jump) and of climbing.
constexpr eng::Rect kWalkPicture[2] = {player_walk0, player_stand};
// Indexed by animFrame; entry 0 also serves as the still climbing picture.
constexpr eng::Rect kClimbPicture[2] = {player_climb0, player_climb1};
} // namespace

CharInfoPlayer::CharInfoPlayer(eng::SpriteBatchNode* batch_) : app(GameAppBase::shared()), batch(batch_) {
    Init();
}

CharInfoPlayer::~CharInfoPlayer() = default;

void CharInfoPlayer::Init() {
    // The sprite is made from the batch's own texture, since a batch node draws its children from
    // a single texture.
    sprite = SpriteUnRetina::createWithTexture(batch->getTexture(), player_front);
    sprite->setScale(2);
    batch->addChild(sprite, 500);
}

void CharInfoPlayer::ShowPicture(const eng::Rect& picture, bool mirrored) {
    sprite->setTextureRect(picture);
    sprite->setFlipX(mirrored);
}

// Left and right share one picture that is flipped for right. A direction outside 0..4 leaves the
// current picture as it is.
void CharInfoPlayer::ShowStartPicture(int d) {
    if (d == kClimb) {
        ShowPicture(kClimbPicture[0], false);
    } else if (d >= 0 && d < 4) {
        ShowPicture(kStartPicture[d], d == kRight);
    }
}

void CharInfoPlayer::ShowStandingPicture() {
    // Keeps the flip, so a player who walked right still faces right when he stops.
    ShowPicture(player_stand, sprite->isFlipX());
}

void CharInfoPlayer::SetDirection(int d) {
    direction = d;
    ShowStartPicture(d);
}

void CharInfoPlayer::SetRotateDirection(int r) {
    // r counts quarter turns, so 3 means 270 degrees. An unchanged r returns early and starts no
    // new action; a running turn would hold up the queue, which waits for the sprite to be idle.
    if (r == rotateDirection) return;
    rotateDirection = r;
    sprite->runAction(eng::RotateTo::create(0.1f, r * 90.0f));
}

void CharInfoPlayer::SetScale(float s) {
    sprite->setScale(s);
}
void CharInfoPlayer::SetPosition(const eng::Vec2& p) {
    sprite->setPosition(p);
}
eng::Vec2 CharInfoPlayer::GetPosition() const {
    return sprite->getPosition();
}

void CharInfoPlayer::AddActionMove(int d, float duration, const eng::Vec2& target) {
    queue.push_back(eng::adopt(new ActionInfo(ActionInfo::kMove, d, duration, target)));
}

void CharInfoPlayer::AddActionJump(int d, float duration, const eng::Vec2& target) {
    queue.push_back(eng::adopt(new ActionInfo(ActionInfo::kJump, d, duration, target)));
}

void CharInfoPlayer::AddActionWait(int d, float duration) {
    queue.push_back(eng::adopt(new ActionInfo(ActionInfo::kWait, d, duration, {})));
}

void CharInfoPlayer::AddActionFadeOut(int d, float duration) {
    queue.push_back(eng::adopt(new ActionInfo(ActionInfo::kFadeOut, d, duration, {})));
}

void CharInfoPlayer::AddActionPlayEffect(const std::string& name) {
    queue.push_back(eng::adopt(new ActionInfo(ActionInfo::kPlayEffect, 0, 0, {}, name)));
}

void CharInfoPlayer::StartAction() {
    // Stops whatever the sprite is still doing, a turn included, so that the first entry starts on
    // the next tick. After kFinished, newly added entries wait until this is called again.
    sprite->stopAllActions();
    actionState = kActing;
}

void CharInfoPlayer::CancelAllActions() {
    // Drops the waiting entries only. The action already running plays to its end, and the tick
    // after that reports kFinished.
    queue.clear();
}

bool CharInfoPlayer::IsStateAction() const {
    // Also true while the sprite merely turns with no queue started.
    return sprite->getNumberOfRunningActions() > 0 || actionState == kActing;
}

void CharInfoPlayer::tick(float dt) {
    if (actionState != kActing) return;
    tickStateAction();
    tickAnimation(dt);
}

void CharInfoPlayer::tickStateAction() {
    if (sprite->getNumberOfRunningActions() > 0) return;
    if (queue.empty()) {
        actionState = kFinished;
        return;
    }
    // The local reference keeps the entry alive after pop_front has dropped the queue's.
    eng::RefPtr<ActionInfo> a = queue.front();
    queue.pop_front();
    direction = a->direction;
    ShowStartPicture(direction);

    SpriteUnRetina* s = sprite.get();
    auto showStanding = eng::CallFunc::create([this] { ShowStandingPicture(); });
    switch (a->type) {
    case ActionInfo::kMove:
        // Frame 1 with a spent timer makes tickAnimation show the walking picture in this same
        // tick without a sound; the first footstep comes at the next change, about 0.1 s later.
        animFrame = 1;
        animTimer = 0;
        s->runAction(eng::Sequence::create({eng::MoveTo::create(a->duration, a->target), showStanding}));
        break;
    case ActionInfo::kJump: {
        float dy = a->target.y - s->getPositionY();
        // The arc rises 4 points more than the climb, and a level jump counts as 16. Going up 32
        // gives (32 + 4) * 1 = 36, level gives 20, and down 32 gives (-32 + 4) * -1 = 28, the sign
        // turning the height positive again.
        float height = ((dy != 0 ? dy : 16.0f) + 4.0f) * (s->getPositionY() <= a->target.y ? 1.0f : -1.0f);
        // The closing delay keeps the sprite busy for 0.25 s after landing, so the next entry does
        // not start at once.
        s->runAction(eng::Sequence::create({eng::JumpTo::create(a->duration, a->target, height, 1),
                                            showStanding, eng::DelayTime::create(0.25f)}));
        app->PlayEffectAsync(sound::jump, false);
        ShowPicture(kWalkPicture[0], s->isFlipX());
        break;
    }
    case ActionInfo::kWait:
        animFrame = 0;
        animTimer = 0;
        s->runAction(eng::DelayTime::create(a->duration));
        break;
    case ActionInfo::kFadeOut:
        s->runAction(eng::FadeTo::create(a->duration, 0));
        app->PlayEffectAsync(sound::player_fade_out, false);
        break;
    // Starts no sprite action, so the following entry is taken on the next tick without waiting
    // for the sound to end.
    case ActionInfo::kPlayEffect:
        app->PlayEffectAsync(a->effect.c_str(), false);
        break;
    default:
        break;
    }
    // Must be set before tickAnimation runs, which uses it to leave a jump's picture alone and to
    // keep a wait silent.
    currentType = a->type;
}

void CharInfoPlayer::tickAnimation(float dt) {
    if (direction != kLeft && direction != kRight && direction != kClimb) return;
    if (currentType == ActionInfo::kJump) return;
    animTimer -= dt;
    if (animTimer > 0) return;
    // Sounds on the change from frame 0 to 1, thus on every second change, or roughly each 0.2 s
    // of walking.
    if (animFrame == 0 && currentType != ActionInfo::kWait) app->PlayEffectAsync(sound::footstep, false);
    animTimer = 0.1f;
    animFrame = 1 - animFrame;
    if (direction == kClimb) {
        ShowPicture(kClimbPicture[animFrame], false);
    } else {
        ShowPicture(kWalkPicture[animFrame], direction == kRight);
    }
}
