/*
 * Lets one finger drag a cover across the room and opens the door when a touch hits it through the
 * cover's opening. Drags add up finger movement between events, and the cover helper limits the
 * result in room coordinates, so positions are converted from engine to UI to room and back.
 */
#include "rooms/RoomProc023.h"

#include "assetgen/ArtRects.h"

RoomProc023::RoomProc023(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc023::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room23_background, {160, 232});
    // The door was added by the base before the cover, so the cover hides it.
    cover = AddSprite(art::game_dot::room23_cover, {224, 64}, 10);
    AddSprite(art::game_dot::room23_floor_strip, {160, 384}, 10);
    door->setPosition(UIToGL(64, 334));
    player->SetPosition(UIToGL(255, 336));
    state = StatePlay;
}

// Noting the touch point here makes the first step zero, so the cover does not jump. Moves call
// this too, so a finger that slides onto the cover picks it up.
void RoomProc023::GrabCover(eng::Touch* touch) {
    if (dragged || !IsHit(cover, touch->getLocation())) return;
    dragged = cover.get();
    previousTouchPoint = touch->getLocationInView();
}

void RoomProc023::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    GrabCover(touch);
    // The door's own rectangle counts, hidden or not; it opens only through the opening.
    if (IsHit(door, touch->getLocation(), kDoorTolerance) &&
        Room023Cover::IsOpeningOverDoor(UIToRoom(GLToUI(cover->getPosition())))) {
        OpenDoor();
    }
}

void RoomProc023::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, false);
    if (!touch) return;
    GrabCover(touch);
    const eng::Vec2 ui = touch->getLocationInView();
    if (dragged) {
        const eng::Vec2 a = UIToRoom(GLToUI(cover->getPosition()));
        cover->setPosition(UIToGL(RoomToUI(Room023Cover::LimitCover(a + (ui - previousTouchPoint)))));
    }
    previousTouchPoint = ui;
}

void RoomProc023::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (GetTouch(touches, false)) dragged = nullptr;
}
