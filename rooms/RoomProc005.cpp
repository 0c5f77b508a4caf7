/*
 * Runs a ladder drag, a door touch and a tilting ball side by side. The touch handlers move the
 * ladder and set doorOpened; tickStatePlay regularly asks Room005Ladder whether the two together
 * make a way out, then switches to the state that queues the walk. The ball has no part in that
 * decision: didAccelerate builds up ballSpeed and tickBall spends it each frame.
 */
#include "rooms/RoomProc005.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include <cmath>

namespace {
// Limits for the ball's centre in room points, so tickBall takes kRoomCorner.x off before
// comparing and adds it back after.
constexpr float kBallLeft = 24, kBallRight = 264;
} // namespace

RoomProc005::RoomProc005(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc005::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    ball = AddSprite(art::game_dot::room05_ball, {160, 328});
    ledge = AddSprite(art::game_dot::room05_ledge, {160, 272});
    ladder = AddSprite(art::game_dot::room05_ladder, {288, 304});
    AddSprite(art::game_dot::room05_ladder, {32, 304});
    door->setPosition(UIToGL(160, 238));
    player->SetPosition(UIToGL(63, 336));
    state = StatePlay;
}

void RoomProc005::didAccelerate(const eng::Acceleration& sample) {
    // A broken sensor reading must not poison the ball's position.
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y)) return;
    // Speed adds up over samples: 0.4 held for 10 samples gives 1 point per frame. Only reaching a
    // wall sets it back to 0.
    ballSpeed.x += static_cast<float>(sample.x) * 0.25f;
    ballSpeed.y += static_cast<float>(sample.y) * 0.25f;
}

bool RoomProc005::IsInGrabArea(const eng::Vec2& ui) const {
    const eng::Vec2 centre = GLToUI(ladder->getPosition());
    // A box 64 wide and 96 high that travels with the ladder.
    return std::fabs(ui.x - centre.x) <= 32 && std::fabs(ui.y - centre.y) <= 48;
}

void RoomProc005::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    const eng::Vec2 gl = touch->getLocation();
    const eng::Vec2 ui = GLToUI(gl);
    if (!draggingTouch && IsInGrabArea(ui)) {
        draggingTouch = touch;
        previousTouchPoint = ui;
    }
    if (doorOpened == 0 && IsHit(door, gl, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc005::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, false);
    if (!touch) return;
    const eng::Vec2 ui = GLToUI(touch->getLocation());
    if (ui.x == previousTouchPoint.x && ui.y == previousTouchPoint.y) return;
    // A finger sliding onto the ladder also picks it up. This move only records the starting
    // point, so the ladder does not jump.
    if (!draggingTouch) {
        if (IsInGrabArea(ui)) {
            draggingTouch = touch;
            previousTouchPoint = ui;
        }
        return;
    }
    // Leaving the area drops the ladder, for instance when the finger goes on more than 32 points
    // past a ladder stopped at its limit.
    if (!IsInGrabArea(ui)) {
        draggingTouch = nullptr;
        return;
    }
    const eng::Vec2 at = GLToUI(ladder->getPosition());
    // Moves by the finger's change, not to the finger: from x 288, a slide from 290 to 284 asks
    // LimitX for 282. The height never changes.
    ladder->setPosition(UIToGL(Room005Ladder::LimitX(at.x + (ui.x - previousTouchPoint.x)), at.y));
    previousTouchPoint = ui;
}

void RoomProc005::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (GetTouch(touches, false)) draggingTouch = nullptr;
}

void RoomProc005::tickBall() {
    const eng::Vec2 ui = GLToUI(ball->getPosition());
    const float before = ui.x - kRoomCorner.x;
    float x = before + ballSpeed.x;
    if (x <= kBallLeft) {
        x = kBallLeft;
        ballSpeed.x = 0;
    } else if (x >= kBallRight) {
        x = kBallRight;
        ballSpeed.x = 0;
    }
    // True only on the frame the ball reaches a wall. A ball resting at 24 has `before` equal to
    // 24 and stays silent.
    const bool arrived = (before > kBallLeft && x == kBallLeft) || (before < kBallRight && x == kBallRight);
    ball->setPosition(UIToGL(x + kRoomCorner.x, ui.y));
    if (arrived) app->PlayEffectAsync(sound::blip, false);
}

void RoomProc005::tickStatePlay(float dt) {
    tickBall();
    // The clock starts at 0, so the first frame checks at once; later checks come half a second
    // apart or slightly more.
    checkClock -= dt;
    if (checkClock > 0) return;
    checkClock = 0.5f;
    if (Room005Ladder::IsWayOut(doorOpened != 0, GLToUI(ladder->getPosition()).x))
        state = StateInitMoveToDoor;
}

void RoomProc005::tickStateInitMoveToDoor() {
    draggingTouch = nullptr;
    const eng::Vec2 p = GLToUI(player->GetPosition());
    const eng::Vec2 d = GLToUI(door->getPosition());
    const float lx = GLToUI(ladder->getPosition()).x;
    // Each duration is a distance times the walking pace, so the ladder must stand to the right of
    // both player and door. The climb is timed over 336 - 238 = 98 points.
    player->AddActionMove(CharInfoPlayer::kRight, (lx - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(lx, p.y));
    player->AddActionMove(CharInfoPlayer::kClimb, (p.y - d.y) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(lx, d.y + 2));
    player->AddActionMove(CharInfoPlayer::kLeft, (lx - d.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(d.x, d.y + 2));
    LeaveThroughDoor();
}
