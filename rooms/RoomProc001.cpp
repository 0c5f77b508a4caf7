/*
 * Sets out a room without a puzzle: no progress is stored, and the first touch of a set that lands
 * on or near the door opens it at once.
 */
#include "rooms/RoomProc001.h"

#include "assetgen/ArtRects.h"

RoomProc001::RoomProc001(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc001::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    AddSprite(art::game_dot::wall_picture, {160, 204});
    door->setPosition(UIToGL(80, 334));
    player->SetPosition(UIToGL(240, 336));
    state = StatePlay;
}

void RoomProc001::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    if (IsHit(door, touches.front()->getLocation(), kDoorTolerance)) OpenDoor();
}
