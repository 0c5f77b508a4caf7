/*
 * Lets the phone's tilt choose which way the player falls, and moves him frame by frame until he
 * stands upright at the open door. didAccelerate sets the direction, which is kept in the player
 * himself; tickCharPos applies it, and tickStatePlay then checks where he is.
 */
#include "rooms/RoomProc007.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include <cmath>

RoomProc007::RoomProc007(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc007::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room07_maze, {160, 232});
    door->setPosition(UIToGL(200, 222));
    player->SetPosition(UIToGL(71, 368));
    state = StatePlay;
}

void RoomProc007::didAccelerate(const eng::Acceleration& sample) {
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y)) return;
    const int wanted = Room007Gravity::WantedGravity(sample.x, sample.y);
    // An unchanged direction must leave fallSpeed alone, or each sample would restart the fall.
    if (wanted == player->GetRotateDierction()) return;
    fallSpeed = 0;
    turnedToDoor = false;
    player->SetDirection(CharInfoPlayer::kFront);
    player->SetRotateDirection(wanted);
}

void RoomProc007::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty() || doorOpened != 0) return;
    if (!IsHit(door, touches.front()->getLocation(), kDoorTolerance)) return;
    ShowDoorOpen();
    doorOpened = 1;
}

void RoomProc007::tickCharPos() {
    eng::Vec2 centre = UIToRoom(GLToUI(player->GetPosition()));
    const bool wasLanded = landed;
    landed = Room007Gravity::Fall(player->GetRotateDierction(), fallSpeed, centre);
    // Counted per frame, not by dt: 8 frames add 1 point per frame.
    fallSpeed += 0.125f;
    player->SetPosition(UIToGL(RoomToUI(centre)));
    // Sounds only on the change to landed. `landed` starts true, so a player who begins on the
    // floor makes no thud.
    if (landed && !wasLanded) app->PlayEffectAsync(sound::landing_thud, false);
}

void RoomProc007::tickStatePlay(float) {
    tickCharPos();
    if (player->GetRotateDierction() != Room007Gravity::kDown || player->IsStateAction()) return;
    if (!Room007Gravity::IsInFrontOfDoor(GLToUI(player->GetPosition()), GLToUI(door->getPosition()))) return;
    if (doorOpened != 0) {
        state = StateInitMoveToDoor;
    } else if (!turnedToDoor) {
        // He turns to the closed door once; a new gravity direction allows it again.
        player->AddActionWait(CharInfoPlayer::kBack, 0.25f);
        player->StartAction();
        turnedToDoor = true;
    }
}

void RoomProc007::tickStateInitMoveToDoor() {
    const eng::Vec2 p = player->GetPosition();
    const eng::Vec2 d = door->getPosition();
    // GL y grows upwards, so d.y - 2 is 2 points lower on the screen.
    player->AddActionMove(CharInfoPlayer::kLeft, std::fabs(d.x - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(d.x, d.y - 2));
    LeaveThroughDoor();
}
