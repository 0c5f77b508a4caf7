/*
 * Lets a finger drag boxes sideways and starts the climb once the door is open and the stack
 * reports a staircase. Touch handlers change the stack's x positions and PlaceBoxes copies them to
 * the sprites; the tick then checks for the win shortly after the last move or release. Touching
 * the door checks directly, so the two conditions can be met in either order.
 */
#include "rooms/RoomProc003.h"

#include "assetgen/ArtRects.h"
#include <cmath>

namespace {
constexpr float kBoxBottomY = 337, kBoxPitch = 32;
constexpr float kCheckDelay = 0.05f;
constexpr float kJumpTime = 0.4f;
} // namespace

RoomProc003::RoomProc003(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc003::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room03_background, {160, 232});
    for (int k = 0; k < Room003BoxStack::kCount; ++k)
        boxes[k] = AddSprite(art::game_dot::room03_box, {stack.x[k], kBoxBottomY - kBoxPitch * k});
    door->setPosition(UIToGL(256, 142));
    player->SetPosition(UIToGL(63, 336));
    state = StatePlay;
}

void RoomProc003::PlaceBoxes() {
    for (int k = 0; k < Room003BoxStack::kCount; ++k)
        boxes[k]->setPosition(UIToGL(stack.x[k], kBoxBottomY - kBoxPitch * k));
}

int RoomProc003::BoxAt(const eng::Vec2& glPoint) {
    for (int k = 0; k < Room003BoxStack::kCount; ++k)
        if (IsHit(boxes[k], glPoint)) return k;
    return -1;
}

void RoomProc003::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (activeTouch) return;
    eng::Touch* t = GetTouch(touches, true);
    if (!t) return;
    const eng::Vec2 p = t->getLocation();
    activeTouch = t;
    previousTouchPoint = GLToUI(p);
    // A box takes the touch first, so the door is tried only where no box is hit.
    selectedBox = BoxAt(p);
    if (selectedBox >= 0) return;
    if (!doorOpened && IsHit(door, p, kDoorTolerance)) {
        ShowDoorOpen();
        doorOpened = 1;
        if (IsEnableClear()) state = StateInitMoveToDoor;
    }
}

void RoomProc003::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (!t) return;
    const eng::Vec2 gl = t->getLocation();
    const eng::Vec2 p = GLToUI(gl);
    // A finger that slides off its box lets go of it and picks up whichever box it is over now.
    // The start point is reset without moving anything, so the new box does not jump by the
    // distance already travelled.
    if (selectedBox >= 0 && !IsHit(boxes[selectedBox], gl)) selectedBox = -1;
    if (selectedBox < 0) {
        selectedBox = BoxAt(gl);
        activeTouch = t;
        previousTouchPoint = p;
        return;
    }
    if (p.x == previousTouchPoint.x && p.y == previousTouchPoint.y) return;
    const float dx = stack.LimitStep(selectedBox, p.x - previousTouchPoint.x);
    stack.Move(selectedBox, dx);
    PlaceBoxes();
    previousTouchPoint = p;
    // Each move restarts the delay, so a staircase passed through in mid-drag counts only if the
    // boxes rest for 0.05 seconds.
    checkDelay = kCheckDelay;
}

void RoomProc003::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (!GetTouch(touches, false)) return;
    selectedBox = -1;
    activeTouch = nullptr;
    checkDelay = kCheckDelay;
}

bool RoomProc003::IsEnableClear() const {
    return doorOpened && stack.IsStaircase();
}

void RoomProc003::tickStatePlay(float dt) {
    // Zero means no check is due.
    if (checkDelay == 0) return;
    checkDelay -= dt;
    if (checkDelay > 0) return;
    checkDelay = 0;
    if (IsEnableClear()) state = StateInitMoveToDoor;
}

// The climb: up to the bottom box, one jump onto each box, a last jump onto the ledge, in at the door.
void RoomProc003::tickStateInitMoveToDoor() {
    const float px = GLToUI(player->GetPosition()).x;
    const eng::Vec2 doorUI = GLToUI(door->getPosition());
    const float x0 = stack.x[0];
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kRight, (x0 - 32 - px) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(x0 - 32, 336));
    for (int k = 0; k < Room003BoxStack::kCount; ++k) {
        // Box 0 is landed on at y 304 and each next one 32 higher, up to 176 for box 4. The
        // landing is 12 points left of centre except on the last box, where it is at the centre.
        const float landX = k < Room003BoxStack::kCount - 1 ? stack.x[k] - 12 : stack.x[k];
        player->AddActionJump(CharInfoPlayer::kRight, kJumpTime, UIToGL(landX, 304 - kBoxPitch * k));
    }
    // The ledge landing is 24 points right of the top box's centre, at y 144 with the door at 142.
    const float ledgeX = stack.x[Room003BoxStack::kCount - 1] + 24;
    player->AddActionJump(CharInfoPlayer::kRight, kJumpTime, UIToGL(ledgeX, doorUI.y + 2));
    player->AddActionMove(CharInfoPlayer::kRight,
                          std::fabs(doorUI.x - ledgeX) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(doorUI.x, doorUI.y + 2));
    LeaveThroughDoor();
}
