/*
 * Lets the player drift by tilt through a room whose opposite edges join up. Accelerometer samples
 * change the velocity; the play tick adds it to his position, wraps the result and moves the eight
 * copies along with him. A touch on the door opens it, and from then on reaching the doorway ends
 * play and starts the exit walk.
 */
#include "rooms/RoomProc016.h"

#include "assetgen/ArtRects.h"
#include <cmath>

namespace {
constexpr float kRoomW = Room016Drift::kRoomW, kRoomH = Room016Drift::kRoomH;
// Where the player shows through each of the eight wrapped neighbours (y up).
const eng::Vec2 kCopyOffsets[8] = {{-kRoomW, 0},      {0, -kRoomH},       {kRoomW, 0},
                                   {0, kRoomH},       {-kRoomW, -kRoomH}, {kRoomW, -kRoomH},
                                   {-kRoomW, kRoomH}, {kRoomW, kRoomH}};
} // namespace

RoomProc016::RoomProc016(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc016::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room16_background, {160, 232});
    door->setPosition(UIToGL(64, 92));
    player->SetPosition(UIToGL(160, 232));
    for (auto& copy : copies) copy = AddSprite(art::game_dot::player_front, {160, 232}, 500);
    PlaceCopies();
    state = StatePlay;
}

void RoomProc016::didAccelerate(const eng::Acceleration& sample) {
    Room016Drift::AddTilt(velocity, sample.x, sample.y);
}

void RoomProc016::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty() || doorOpened != 0) return;
    if (!IsHit(door, touches.front()->getLocation(), kDoorTolerance)) return;
    doorOpened = 1;
    ShowDoorOpen();
}

// Works from the player's current position, so call it after he has been moved; called before, the
// copies would trail him by one frame.
void RoomProc016::PlaceCopies() {
    const eng::Vec2 at = player->GetPosition();
    for (int i = 0; i < 8; ++i) copies[i]->setPosition(at + kCopyOffsets[i]);
}

void RoomProc016::tickStatePlay(float) {
    const eng::Vec2 doorUI = GLToUI(door->getPosition());
    const eng::Vec2 moved = GLToUI(player->GetPosition() + velocity);
    // The move is added up in engine points, because velocity is y up, and converted to UI points
    // before wrapping. The flag is true while the door is still closed.
    const eng::Vec2 ui = Room016Drift::WrapAndPush(moved, velocity, doorOpened == 0, doorUI);
    player->SetPosition(UIToGL(ui));
    PlaceCopies();
    if (doorOpened == 0) return;
    if (Room016Drift::IsInDoorway(ui, doorUI)) state = StateInitMoveToDoor;
}

void RoomProc016::tickStateInitMoveToDoor() {
    const eng::Vec2 d = GLToUI(door->getPosition());
    const eng::Vec2 p = GLToUI(player->GetPosition());
    // The sideways distance alone sets the duration; any height difference is covered in the same
    // time.
    player->AddActionMove(CharInfoPlayer::kFront, std::fabs(d.x - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(d.x, d.y + 2));
    LeaveThroughDoor();
}
