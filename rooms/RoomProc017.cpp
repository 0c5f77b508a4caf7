/*
 * Runs a room where a hanging ladder and a sliding shelf have to be dragged into place. Touches
 * pick one of the two as the dragged sprite, moves pass the finger's travel to DragBy, and lifting
 * the finger lets go. The tick keeps asking Room017LadderShelf whether both positions and the open
 * door make a way out. Once they do, the player's walk is queued as a chain of moves.
 */
#include "rooms/RoomProc017.h"

#include "assetgen/ArtRects.h"
#include <cmath>

namespace {
// Moves the origin by 16 points and adds 32 to the size, which widens the area by 16 on all four
// sides.
const eng::Rect kRoomMargin(-16, -16, 32, 32);
const eng::Rect kGrabTolerance(-8, -8, 16, 16);
} // namespace

RoomProc017::RoomProc017(eng::Node* parent) : RoomProcBase(parent) {
    hitMargin = kRoomMargin;
    Init();
}

void RoomProc017::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room17_background, {160, 232});
    ladder = AddSprite(art::game_dot::room17_ladder, {48, -71});
    shelf = AddSprite(art::game_dot::room17_shelf, {248, 144});
    // One pixel of the player's walking picture, stretched into the shelf's bracket.
    const eng::Vec2 walk = art::game_dot::player_walk0.origin;
    SpriteUnRetina* bracket = AddSprite({walk.x + 8, walk.y + 8, 1, 1}, {289, 159});
    bracket->setScaleX(30);
    bracket->setScaleY(6);
    door->setPosition(UIToGL(224, 334));
    player->SetPosition(UIToGL(223, 112));
    state = StatePlay;
}

void RoomProc017::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    const eng::Vec2 gl = touch->getLocation();
    if (!dragged) {
        if (IsHit(ladder, gl, kGrabTolerance)) {
            dragged = ladder.get();
            previousTouchPoint = touch->getLocationInView();
        }
        // The shelf wins where both are in reach; its drag starts on the next move.
        if (IsHit(shelf, gl, kGrabTolerance)) {
            dragged = shelf.get();
            previousTouchPoint = eng::Vec2(0, 0);
        }
    }
    if (doorOpened == 0 && IsHit(door, gl, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc017::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, false);
    if (!touch) return;
    const eng::Vec2 gl = touch->getLocation();
    const eng::Vec2 ui = touch->getLocationInView();
    // Tested against the sprite's place before this move. Later moves can pick a sprite up again,
    // starting from a cleared previous point so that it doesn't jump.
    if (dragged && !IsHit(dragged, gl, kGrabTolerance)) {
        // A finger faster than the sprite drops it.
        dragged = nullptr;
        return;
    }
    if (!dragged) {
        if (IsHit(ladder, gl, kGrabTolerance)) {
            dragged = ladder.get();
            previousTouchPoint = eng::Vec2(0, 0);
        }
        if (IsHit(shelf, gl, kGrabTolerance)) {
            dragged = shelf.get();
            previousTouchPoint = eng::Vec2(0, 0);
        }
    }
    // A previous point of (0, 0) means the drag has no reference yet, so this move just records
    // one. After that the sprite follows the difference: a finger going from y 100 to y 110 asks
    // for 10 points.
    if (dragged && !(previousTouchPoint.x == 0 && previousTouchPoint.y == 0)) DragBy(ui - previousTouchPoint);
    previousTouchPoint = ui;
}

void RoomProc017::DragBy(const eng::Vec2& d) {
    // The limits are in room coordinates, hence the conversion here and the corner added back
    // below. The ladder keeps its x of 48 and the shelf its y of 144, so sideways or upward finger
    // travel is dropped respectively.
    const eng::Vec2 a = UIToRoom(GLToUI(dragged->getPosition()));
    if (dragged == ladder.get()) {
        ladder->setPosition(UIToGL(48, Room017LadderShelf::LimitLadderY(a.y + d.y) + kRoomCorner.y));
    } else {
        shelf->setPosition(UIToGL(Room017LadderShelf::LimitShelfX(a.x + d.x) + kRoomCorner.x, 144));
    }
}

void RoomProc017::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (GetTouch(touches, false)) dragged = nullptr;
}

void RoomProc017::tickStatePlay(float) {
    if (Room017LadderShelf::IsWayOut(doorOpened, GLToUI(ladder->getPosition()), GLToUI(shelf->getPosition())))
        state = StateInitMoveToDoor;
}

void RoomProc017::tickStateInitMoveToDoor() {
    const eng::Vec2 p = GLToUI(player->GetPosition());
    const eng::Vec2 l = GLToUI(ladder->getPosition());
    const eng::Vec2 d = GLToUI(door->getPosition());
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    // The legs are queued in walking order, and their times come from their lengths. From the
    // start at (223, 112) with the ladder at x 48 and the door at (224, 334), he goes 175 points
    // left, climbs a timed 222 and goes 176 right.
    player->AddActionMove(CharInfoPlayer::kLeft, std::fabs(p.x - l.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(l.x, p.y));
    player->AddActionMove(CharInfoPlayer::kClimb, std::fabs(p.y - d.y) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(l.x, d.y + 2));
    player->AddActionMove(CharInfoPlayer::kRight, std::fabs(l.x - d.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(d.x, d.y + 2));
    LeaveThroughDoor();
}
