/*
 * Turns tilt samples into falls through a maze whose walls change with gravity. The player's
 * rotation doubles as the current gravity: didAccelerate sets it, and tickCharPos reads it back to
 * pick the fall direction and its wall table. Falling is worked out in room coordinates, so the
 * position goes from GL through UI to room and back. After the fall, tickStatePlay looks for an
 * upright player in front of the door and either starts the exit or turns him to face it.
 */
#include "rooms/RoomProc007.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include <cmath>

namespace {

struct Wall {
    float x, y, w, h;
};
// Each gravity has its own walls, in room coordinates (UI points minus the room's corner).
const Wall kWallsDown[] = {
    {80, 80, 144, 16}, {30, 336, 52, 16}, {96, 256, 160, 16}, {144, 144, 16, 16}, {160, 192, 50, 16}};
const Wall kWallsLeft[] = {{16, 32, 16, 306}, {80, 96, 16, 160}, {144, 144, 16, 48}, {208, 80, 16, 128}};
const Wall kWallsUp[] = {{32, 16, 224, 16}, {96, 80, 112, 16}, {144, 192, 80, 16}};
const Wall kWallsRight[] = {{80, 80, 16, 256}, {144, 144, 16, 64}, {208, 96, 16, 96}, {256, 32, 16, 224}};

// Rectangles sharing only an edge count as touching.
bool Overlaps(const Wall& a, const Wall& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

template <size_t N> const Wall* FirstTouching(const Wall (&walls)[N], const Wall& probe) {
    for (const Wall& w : walls)
        if (Overlaps(w, probe)) return &w;
    return nullptr;
}
} // namespace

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

// The vertical axis wins: a sample of (0.8, 0.6) gives kUp although x is larger. With both axes
// within 0.5, he falls down.
int RoomProc007::WantedGravity(double x, double y) {
    if (y > 0.5) return kUp;
    if (y < -0.5) return kDown;
    if (x > 0.5) return kRightWall;
    if (x < -0.5) return kLeftWall;
    return kDown;
}

bool RoomProc007::Fall(int g, float speed, eng::Vec2& c) {
    const Wall* hit = nullptr;
    switch (g) {
    case kDown: {
        const Wall probe{c.x - 11, c.y, 22, 16};
        c.y += speed;
        // Resting 16 above the wall leaves the next probe sharing an edge with it, which counts as
        // touching, so he stays landed: on the wall with top 256 he rests at 240 and the probe
        // ends at 256.
        if ((hit = FirstTouching(kWallsDown, probe))) c.y = hit->y - 16;
        break;
    }
    case kLeftWall: {
        const Wall probe{c.x - 16, c.y - 11, 16, 22};
        c.x -= speed;
        // 32 is the wall's 16 points of width plus 16 from its face to his centre, so entries in
        // kWallsLeft must stay 16 wide. kWallsUp needs 16 high for the same reason.
        if ((hit = FirstTouching(kWallsLeft, probe))) c.x = hit->x + 32;
        break;
    }
    case kUp: {
        const Wall probe{c.x - 11, c.y - 16, 22, 16};
        c.y -= speed;
        if ((hit = FirstTouching(kWallsUp, probe))) c.y = hit->y + 32;
        break;
    }
    default: {
        const Wall probe{c.x + 8, c.y - 11, 8, 22};
        c.x += speed;
        if ((hit = FirstTouching(kWallsRight, probe))) c.x = hit->x - 16;
        break;
    }
    }
    return hit != nullptr;
}

bool RoomProc007::IsInFrontOfDoor(const eng::Vec2& playerUI, const eng::Vec2& doorUI) {
    return static_cast<int>(playerUI.y - doorUI.y) == 2 && std::fabs(playerUI.x - doorUI.x) <= 8;
}

void RoomProc007::didAccelerate(const eng::Acceleration& sample) {
    if (!std::isfinite(sample.x) || !std::isfinite(sample.y)) return;
    const int wanted = WantedGravity(sample.x, sample.y);
    // Without this exit a repeated sample would zero fallSpeed again and stall a fall under way.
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
    landed = Fall(player->GetRotateDierction(), fallSpeed, centre);
    // Added after the move, so the first frame after a turn moves him 0 points and the next 0.125.
    // Growth while he rests has no effect: a hit overrides the step and a turn resets the speed.
    fallSpeed += 0.125f;
    player->SetPosition(UIToGL(RoomToUI(centre)));
    if (landed && !wasLanded) app->PlayEffectAsync(sound::landing_thud, false);
}

void RoomProc007::tickStatePlay(float) {
    tickCharPos();
    if (player->GetRotateDierction() != kDown || player->IsStateAction()) return;
    if (!IsInFrontOfDoor(GLToUI(player->GetPosition()), GLToUI(door->getPosition()))) return;
    if (doorOpened != 0) {
        state = StateInitMoveToDoor;
    } else if (!turnedToDoor) {
        player->AddActionWait(CharInfoPlayer::kBack, 0.25f);
        player->StartAction();
        turnedToDoor = true;
    }
}

void RoomProc007::tickStateInitMoveToDoor() {
    const eng::Vec2 p = player->GetPosition();
    const eng::Vec2 d = door->getPosition();
    // GL y grows upwards, so d.y - 2 is the same two points below the door's centre that
    // IsInFrontOfDoor asks for.
    player->AddActionMove(CharInfoPlayer::kLeft, std::fabs(d.x - p.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          eng::Vec2(d.x, d.y - 2));
    LeaveThroughDoor();
}
