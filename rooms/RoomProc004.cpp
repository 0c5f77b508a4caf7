/*
 * Links the player's position to the light's: touches slide the light, and tickStatePlay sends the
 * player to its x when he is idle and not under it. Until the switch is hit, a new touch can do
 * nothing else. A touch on the door sets its flag while the light is there, and the tick acts on
 * the flag when the player stands there too.
 */
#include "rooms/RoomProc004.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "rooms/Room004Light.h"
#include <cmath>

namespace {
constexpr float kFollowDelay = 0.5f;
} // namespace

RoomProc004::RoomProc004(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc004::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room04_background, {160, 232});
    light = AddSprite(art::game_dot::room04_light, {256, 200}, 500);
    cover = AddSprite(art::game_dot::frame_pixel, {160, 232}, 500);
    cover->setScaleX(288);
    cover->setScaleY(368);
    switchSprite = AddSprite(art::game_dot::room04_switch_off, {256, 384}, 500);
    door->setPosition(UIToGL(64, 334));
    player->SetPosition(UIToGL(256, 336));
    state = StatePlay;
}

bool RoomProc004::IsOnHandle(const eng::Vec2& touchUI) const {
    return Room004Light::IsOnHandle(GLToUI(light->getPosition()), touchUI);
}

void RoomProc004::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, true);
    if (!t || draggingTouch) return;
    const eng::Vec2 gl = t->getLocation();
    const eng::Vec2 p = GLToUI(gl);
    if (!switchedOn) {
        if (!IsHit(switchSprite, gl)) return;
        // The sprite leaves the scene and the reference is dropped, as the cover is not needed
        // again.
        cover->removeFromParentAndCleanup(true);
        cover = nullptr;
        app->PlayEffectAsync(sound::ending_sparkle, false);
        switchedOn = 1;
        switchSprite->setTextureRect(art::game_dot::room04_switch_on);
        return;
    }
    if (IsOnHandle(p)) {
        draggingTouch = t;
        previousTouchPoint = p;
    }
    if (!doorOpened && IsHit(door, gl, kDoorTolerance)) {
        // The light is tested here, not the player, so the door can open while he is still
        // walking.
        if (!Room004Light::IsAtDoor(light->getPositionX(), door->getPositionX())) return;
        doorOpened = 1;
        lastStop = eng::Vec2();
        ShowDoorOpen();
    }
}

void RoomProc004::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (!t) return;
    const eng::Vec2 p = GLToUI(t->getLocation());
    if (p.x == previousTouchPoint.x && p.y == previousTouchPoint.y) return;
    if (draggingTouch) {
        const float x = Room004Light::Slide(light->getPositionX(), p.x - previousTouchPoint.x);
        light->setPositionX(x);
        // A slide during his walk cancels the pause that would follow it, so he can set off again
        // as soon as he arrives.
        if (player->IsStateAction()) followDelay = 0;
        previousTouchPoint = p;
    } else if (switchedOn && IsOnHandle(p)) {
        draggingTouch = t;
        previousTouchPoint = p;
    }
}

void RoomProc004::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (GetTouch(touches, false)) draggingTouch = nullptr;
}

void RoomProc004::tickStatePlay(float dt) {
    // The delay does not run down while he is busy, so its 0.5 seconds count from the end of the
    // walk.
    if (player->IsStateAction()) return;
    followDelay -= dt;
    if (followDelay > 0) return;
    followDelay = 0;

    const eng::Vec2 pos = player->GetPosition();
    const float lightX = light->getPositionX();
    if (Room004Light::IsUnder(pos.x, lightX)) {
        if (!Room004Light::IsAtDoor(pos.x, door->getPositionX())) return;
        if (doorOpened) {
            LeaveThroughDoor();
        } else if (pos.x != lastStop.x) {
            // Remembering the position makes the blip and the short wait happen once per arrival
            // at the shut door; walking off clears it.
            lastStop = pos;
            app->PlayEffectAsync(sound::blip, false);
            player->AddActionWait(CharInfoPlayer::kBack, 0.25f);
            player->StartAction();
        }
        return;
    }
    lastStop = eng::Vec2();
    player->CancelAllActions();
    // The target is the light's x at this moment; if the light moves on, a later tick plans
    // another walk.
    const int d = lightX < pos.x ? CharInfoPlayer::kLeft : CharInfoPlayer::kRight;
    player->AddActionMove(d, std::fabs(lightX - pos.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(lightX, pos.y));
    player->AddActionWait(d, 0);
    player->StartAction();
    followDelay = kFollowDelay;
}
