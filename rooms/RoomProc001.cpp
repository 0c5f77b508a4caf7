#include "rooms/RoomProc001.h"

RoomProc001::RoomProc001(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc001::Init() {
    RoomProcBase::Init();
    AddSprite({8, 248, 144, 184}, {160, 232});
    AddSprite({920, 396, 32, 36}, {160, 204});
    door->setPosition(UIToGL(80, 334));
    player->SetPosition(UIToGL(240, 336));
    state = StatePlay;
}

void RoomProc001::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    if (IsHit(door, touches.front()->getLocation(), kDoorTolerance)) OpenDoor();
}
