/*
 * Tilt samples build up a velocity, and each play tick adds it to the player's position, wraps the
 * result and keeps him out of the closed door. Eight copies follow one room size away, so a player
 * crossing an edge also shows at the opposite one. Once the door is open, coming near its centre
 * ends play.
 */
#include "rooms/RoomProc016.h"

#include "assetgen/ArtRects.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr float kRoomW = 288, kRoomH = 368;
constexpr float kMaxSpeed = 16;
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

void RoomProc016::AddTilt(eng::Vec2& v, double x, double y) {
    // A NaN would survive the clamp and stay in the velocity for good.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    v.x = std::clamp(v.x + static_cast<float>(x * 0.125), -kMaxSpeed, kMaxSpeed);
    v.y = std::clamp(v.y + static_cast<float>(y * 0.125), -kMaxSpeed, kMaxSpeed);
}

eng::Vec2 RoomProc016::WrapAndPush(eng::Vec2 p, eng::Vec2& v, bool doorClosed, const eng::Vec2& door) {
    // The room is UI x 16 to 304 and y 48 to 416, upper ends excluded: x 10 becomes 298 and 304
    // becomes 16. One correction is enough because a step is at most 16.
    if (p.x < 16) p.x += kRoomW;
    if (p.x >= 304) p.x -= kRoomW;
    if (p.y < 48) p.y += kRoomH;
    if (p.y >= 416) p.y -= kRoomH;
    if (!doorClosed) return p;
    const float ddx = door.x - p.x, ddy = door.y - p.y;
    if (std::fabs(ddx) >= 27 || std::fabs(ddy) >= 36) return p;
    // The axis with the larger gap decides the side. With the door at (64, 92) and the player at
    // (88, 100) the gaps are 24 and 8, so he is put at x 91 and keeps his vertical speed.
    if (std::fabs(ddx) > std::fabs(ddy)) {
        p.x = ddx < 0 ? door.x + 27 : door.x - 27;
        v.x = 0;
    } else {
        p.y = ddy < 0 ? door.y + 36 : door.y - 36;
        v.y = 0;
    }
    return p;
}

void RoomProc016::didAccelerate(const eng::Acceleration& sample) {
    AddTilt(velocity, sample.x, sample.y);
}

void RoomProc016::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty() || doorOpened != 0) return;
    if (!IsHit(door, touches.front()->getLocation(), kDoorTolerance)) return;
    doorOpened = 1;
    ShowDoorOpen();
}

void RoomProc016::PlaceCopies() {
    const eng::Vec2 at = player->GetPosition();
    for (int i = 0; i < 8; ++i) copies[i]->setPosition(at + kCopyOffsets[i]);
}

void RoomProc016::tickStatePlay(float) {
    const eng::Vec2 doorUI = GLToUI(door->getPosition());
    // The velocity has y up, so it is added before the conversion to UI coordinates.
    const eng::Vec2 moved = GLToUI(player->GetPosition() + velocity);
    const eng::Vec2 ui = WrapAndPush(moved, velocity, doorOpened == 0, doorUI);
    player->SetPosition(UIToGL(ui));
    PlaceCopies();
    if (doorOpened == 0) return;
    if (std::hypot(doorUI.x - ui.x, doorUI.y - ui.y) < 16) state = StateInitMoveToDoor;
}

void RoomProc016::tickStateInitMoveToDoor() {
    const eng::Vec2 d = GLToUI(door->getPosition());
    const eng::Vec2 p = GLToUI(player->GetPosition());
    // The time depends on the horizontal gap alone; the vertical one is closed within it.
    player->AddActionMove(CharInfoPlayer::kFront, std::fabs(d.x - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(d.x, d.y + 2));
    LeaveThroughDoor();
}
