/*
 * Lays out the room, tracks which finger holds which button and sends the player out once the door
 * opens. A touch that lands on or slides onto a button is stored in `holders`; moves and lifts
 * look it up there to release the button. The timer object decides how long a released button
 * still counts, and the tick resets the pictures of those that came up.
 */
#include "rooms/RoomProc021.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include <cmath>

namespace {
const eng::Rect kButtonTolerance(-16, -16, 32, 32);
} // namespace

RoomProc021::RoomProc021(eng::Node* parent) : RoomProcBase(parent) {
    hitMargin = eng::Rect(-16, -16, 32, 32);
    Init();
}

void RoomProc021::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    AddSprite(art::game_dot::room21_wall_panel, {80, 184});
    AddSprite(art::game_dot::room21_wall_panel, {240, 184})->setFlipX(true);
    // The index picks column by parity and row by half: 0 is (48, 80), 1 is (272, 80), 2 is (48,
    // 304), 3 is (272, 304). Sprites, holders and timer bits share this index.
    for (int i = 0; i < Room021ButtonTimers::kCount; ++i)
        buttonSprites[i] =
            AddSprite(art::game_dot::room21_button_up, {i % 2 == 0 ? 48.0f : 272.0f, i < 2 ? 80.0f : 304.0f});
    AddSprite(art::game_dot::room21_ladder, {160, 281});
    door->setPosition(UIToGL(160, 190));
    player->SetPosition(UIToGL(95, 336));
    state = StatePlay;
}

void RoomProc021::PressButton(int i, eng::Touch* touch) {
    buttonSprites[i]->setTextureRect(art::game_dot::room21_button_pressed);
    holders[i] = touch;
    buttons.Press(i);
    app->PlayEffectAsync(sound::ending_sparkle, false);
}

void RoomProc021::LetGo(int i) {
    holders[i] = nullptr;
    buttons.LetGo(i);
}

void RoomProc021::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = touch->getLocation();
        for (int i = 0; i < Room021ButtonTimers::kCount; ++i) {
            // A button that already has a holder is skipped, so a second finger cannot take it
            // over and the first one's lift still releases it.
            if (!holders[i] && buttons.CanPress(i) && IsHit(buttonSprites[i], p, kButtonTolerance)) {
                PressButton(i, touch);
                break;
            }
        }
        if (doorState == kDoorLocked && IsHit(door, p, kDoorTolerance)) {
            if (buttons.IsAllPressed())
                doorState = kDoorUnlocked;
            else
                PlayDoorSound();
        }
        // Reached by the same touch that unlocked the door just above, so one touch unlocks and
        // opens it. The return drops the remaining touches of the event.
        if (doorState == kDoorUnlocked) {
            doorState = kDoorOpened;
            OpenDoor();
            return;
        }
    }
}

void RoomProc021::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = touch->getLocation();
        // Every button this finger slid off lets go first, so none is left held by a finger that has
        // moved on to another button.
        for (int i = 0; i < Room021ButtonTimers::kCount; ++i)
            if (holders[i].get() == touch && !IsHit(buttonSprites[i], p, kButtonTolerance)) LetGo(i);
        for (int i = 0; i < Room021ButtonTimers::kCount; ++i) {
            if (!holders[i] && buttons.CanPress(i) && IsHit(buttonSprites[i], p, kButtonTolerance)) {
                PressButton(i, touch);
                break;
            }
        }
    }
}

void RoomProc021::TouchesEndedStatePlay(const eng::TouchSet&) {
    // Handled for every state in TouchesEnded.
}

// Releases the buttons before the base sees the lift; one finger may hold several entries, so the
// loop does not stop at the first match.
void RoomProc021::TouchesEnded(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches)
        for (int i = 0; i < Room021ButtonTimers::kCount; ++i)
            if (holders[i].get() == touch) LetGo(i);
    RoomProcBase::TouchesEnded(touches);
}

void RoomProc021::LetGoDeadFingers() {
    // Fingers lifted while the in-game layer was not passing touches on never reach TouchesEnded.
    if (eng::Director::instance().liveTouchCount() > 0) return;
    // No finger is down at this point, so any holder still set is stale and its button would
    // otherwise stay held.
    for (int i = 0; i < Room021ButtonTimers::kCount; ++i)
        if (holders[i]) LetGo(i);
}

void RoomProc021::tickStatePlay(float dt) {
    const unsigned cameUp = buttons.Tick(dt);
    for (int i = 0; i < Room021ButtonTimers::kCount; ++i)
        if (cameUp & (1u << i)) buttonSprites[i]->setTextureRect(art::game_dot::room21_button_up);
}

// Walks level to the door's x, then climbs to its height. Each duration is distance times the same
// seconds per point, so both legs keep one pace: 65 points across from x 95 to 160, then 144 up
// from y 336 to 192.
void RoomProc021::tickStateInitMoveToDoor() {
    const eng::Vec2 p = player->GetPosition();
    const eng::Vec2 d = door->getPosition();
    const eng::Vec2 top(d.x, d.y - 2); // two points below the door's centre on screen
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kRight, std::fabs(p.x - d.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(d.x, p.y));
    player->AddActionMove(CharInfoPlayer::kClimb,
                          std::fabs(p.y - top.y) * CharInfoPlayer::kWalkSecondsPerPoint, top);
    LeaveThroughDoor();
}
