/*
 * Lets a finger push one block at a time. The layout holds the real positions: a drag is passed to
 * it as an offset, and PlaceBlock then copies the resulting place to the sprite. selectedBlock is
 * -1 while no block is held, and previousTouchPoint links one move to the next. A timed check in
 * tickStatePlay waits for both the open door and the finished stack, then starts the climb.
 */
#include "rooms/RoomProc009.h"

#include "assetgen/ArtRects.h"
#include <cmath>

namespace {
const eng::Rect kBlockTolerance(-8, -8, 16, 16);
constexpr float kCheckInterval = 0.5f;
constexpr float kColumnUIX = Room009SlideBlocks::kColumnX + 16;

// The zero point stands for "no previous touch", set whenever a block is taken. A real touch at
// exactly (0, 0) reads the same way and costs one move's offset.
bool IsCleared(const eng::Vec2& p) {
    return p.x == 0 && p.y == 0;
}
} // namespace

RoomProc009::RoomProc009(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc009::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room09_background, {160, 232});
    for (int k = 0; k < Room009SlideBlocks::kCount; ++k)
        blocks[k] = AddSprite(k == Room009SlideBlocks::kA ? art::game_dot::room09_block_a
                                                          : art::game_dot::room09_block_side,
                              Room009SlideBlocks::ToScreen(layout.Get(k)));
    door->setPosition(UIToGL(208, 206));
    player->SetPosition(UIToGL(63, 336));
    state = StatePlay;
}

void RoomProc009::PlaceBlock(int block) {
    blocks[block]->setPosition(UIToGL(Room009SlideBlocks::ToScreen(layout.Get(block))));
}

int RoomProc009::BlockAt(const eng::Vec2& glPoint) {
    // Hit areas reach 8 points past the blocks, so those of neighbours can overlap; the lowest
    // index then wins.
    for (int k = 0; k < Room009SlideBlocks::kCount; ++k)
        if (IsHit(blocks[k], glPoint, kBlockTolerance)) return k;
    return -1;
}

void RoomProc009::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, true);
    if (!t) return;
    const eng::Vec2 gl = t->getLocation();
    if (selectedBlock < 0) {
        selectedBlock = BlockAt(gl);
        if (selectedBlock >= 0) previousTouchPoint = eng::Vec2();
    }
    if (!doorOpened && IsHit(door, gl, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc009::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (!t) return;
    const eng::Vec2 gl = t->getLocation();
    const eng::Vec2 p = GLToUI(gl);
    // A block held back by the layout falls behind the finger. Once the finger is outside its
    // enlarged hit area the block is let go, and a later move can take whichever block lies under
    // the finger, clearing the old point first.
    if (selectedBlock >= 0 && !IsHit(blocks[selectedBlock], gl, kBlockTolerance)) {
        selectedBlock = -1;
        return;
    }
    if (selectedBlock < 0) {
        selectedBlock = BlockAt(gl);
        if (selectedBlock >= 0) previousTouchPoint = eng::Vec2();
    }
    // A block just taken only records the point, so it does not jump to the finger.
    if (selectedBlock >= 0 && !IsCleared(previousTouchPoint)) {
        layout.Move(selectedBlock, {p.x - previousTouchPoint.x, p.y - previousTouchPoint.y});
        PlaceBlock(selectedBlock);
    }
    previousTouchPoint = p;
}

void RoomProc009::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (GetTouch(touches, false)) selectedBlock = -1;
}

void RoomProc009::tickStatePlay(float dt) {
    // The clock starts at 0, so the first tick checks at once and later checks come about 0.5 s
    // apart. A stack made and broken between two checks does not count.
    checkClock -= dt;
    if (checkClock > 0) return;
    checkClock = kCheckInterval;
    if (doorOpened && layout.IsStacked()) state = StateInitMoveToDoor;
}

// Over to the stack, up its side, across to the door.
void RoomProc009::tickStateInitMoveToDoor() {
    const eng::Vec2 pos = GLToUI(player->GetPosition());
    const eng::Vec2 doorUI = GLToUI(door->getPosition());
    player->AddActionMove(CharInfoPlayer::kRight, (kColumnUIX - pos.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(kColumnUIX, pos.y));
    // UI y grows downwards, so start minus door is positive: from 336 he climbs to 208, two points
    // below the door's centre at 206. The moves are queued, so pos still means the starting point
    // here.
    player->AddActionMove(CharInfoPlayer::kClimb, (pos.y - doorUI.y) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(kColumnUIX, doorUI.y + 2));
    player->AddActionMove(CharInfoPlayer::kRight,
                          std::fabs(kColumnUIX - doorUI.x) * CharInfoPlayer::kWalkSecondsPerPoint,
                          UIToGL(doorUI.x, doorUI.y + 2));
    LeaveThroughDoor();
}
