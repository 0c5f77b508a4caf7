/*
 * Moves two pieces through two halves of one maze with a single touch: a player's step also sends
 * the door the opposite way. MoveProcCore works out both steps and starts their moves, and
 * CheckPosition counts how many pieces are at the middle and sets subState for the next tick to
 * act on. One piece there alone, or both with the door still shut, leads to a fade and a restart;
 * both with the door open ends the room. Steps are taken only in SubIdle, so touches cannot move
 * anything during the fade or the final move.
 */
#include "rooms/RoomProc020.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include <algorithm>
#include <cmath>

namespace {
const eng::Vec2 kMiddle(144, 184); // the middle point, maze coordinates
// Init and FadeoutEnd both use these two starts, so a restart gives the same layout as a new room.
const eng::Vec2 kDoorStartUI(256, 92);
const eng::Vec2 kPlayerStartUI(63, 368);
constexpr float kMiddleLine = 184; // the lower maze's rows start 16 points further down
constexpr float kStepTime = 0.15f;
constexpr float kCheckInterval = 0.5f;
constexpr int kColumns = 9;
constexpr int kRows = 11;

// Rows 1..4 are the door's maze, rows 6..9 the player's; row 5 holds the middle cell.
const int kMap[kRows][kColumns] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1, 0, 1},
    {1, 1, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1},
    {1, 0, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 0, 0, 1},
    {1, 0, 1, 0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
};

bool InBox(const eng::Vec2& p, float x0, float x1, float y0, float y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
} // namespace

RoomProc020::RoomProc020(eng::Node* parent) : RoomProcBase(parent) {
    hitMargin = eng::Rect(-16, -16, 32, 32);
    Init();
}

void RoomProc020::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room20_background, {160, 232});
    door->setPosition(UIToGL(kDoorStartUI));
    player->SetPosition(UIToGL(kPlayerStartUI));
    state = StatePlay;
}

// Maps a room point to its cell; anything outside the map counts as wall. Negative values are
// caught before the cast, which would round -5 / 32 to cell 0. For (47, 320), y becomes 304,
// giving column 1, row 9, which is free.
int RoomProc020::GetMapNo(const eng::Vec2& r) {
    const float y = r.y >= kMiddleLine ? r.y - 16 : r.y;
    if (r.x < 0 || y < 0) return 1;
    const int column = static_cast<int>(r.x / 32);
    const int row = static_cast<int>(y / 32);
    if (column >= kColumns || row >= kRows) return 1;
    return kMap[row][column];
}

// The touch must lie in one of the four 32-point squares next to the piece; its own square and the
// diagonals give (0, 0). Squares share corner points, and there the later test wins: 16 right and
// 16 down means right.
eng::Vec2 RoomProc020::GetStepDirection(const eng::Vec2& p, const eng::Vec2& t) {
    eng::Vec2 s(0, 0);
    if (InBox(t, p.x - 16, p.x + 16, p.y + 16, p.y + 48)) s = eng::Vec2(0, 32);
    if (InBox(t, p.x - 48, p.x - 16, p.y - 16, p.y + 16)) s = eng::Vec2(-32, 0);
    if (InBox(t, p.x - 16, p.x + 16, p.y - 48, p.y - 16)) s = eng::Vec2(0, -32);
    if (InBox(t, p.x + 16, p.x + 48, p.y - 16, p.y + 16)) s = eng::Vec2(32, 0);
    return s;
}

// Leaves r as it was when the target is a wall. The max keeps the player out of the door's half: a
// step up from y 192 would reach 160 and ends at 184.
bool RoomProc020::StepPlayer(eng::Vec2& r, const eng::Vec2& s) {
    if (GetMapNo(eng::Vec2(r.x + s.x, r.y + s.y)) == 1) return false;
    r = eng::Vec2(r.x + s.x, std::max(r.y + s.y, kMiddleLine));
    return true;
}

// A blocked door stays where it is while the player goes on, and this is how the two change their
// position relative to each other. The min holds the door at or above the middle line.
void RoomProc020::StepDoor(eng::Vec2& rd, const eng::Vec2& s) {
    eng::Vec2 sd(-s.x, -s.y);
    if (GetMapNo(eng::Vec2(rd.x + sd.x, rd.y + sd.y)) == 1) sd = eng::Vec2(0, 0);
    rd = eng::Vec2(rd.x + sd.x, std::min(rd.y + sd.y, kMiddleLine));
}

// The limits differ because the grids do not meet exactly: the door comes to the middle cell at y
// 172, 12 short of 184, and the player at 192, 8 past it. Dropping the fraction lets a player one
// point off to the side still count, as 8.06 becomes 8.
int RoomProc020::GetFadeoutPosCount(const eng::Vec2& doorUI, const eng::Vec2& playerUI) {
    auto distance = [](const eng::Vec2& ui) {
        const float dx = ui.x - kRoomCorner.x - kMiddle.x;
        const float dy = ui.y - kRoomCorner.y - kMiddle.y;
        return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    };
    return (distance(doorUI) <= 12 ? 1 : 0) + (distance(playerUI) <= 8 ? 1 : 0);
}

void RoomProc020::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, true);
    if (!t) return;
    if (subState == SubIdle) MoveProcCore(t->getLocationInView());
    if (doorOpened == 0 && IsHit(door, t->getLocation(), kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc020::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (t && subState == SubIdle) MoveProcCore(t->getLocationInView());
}

void RoomProc020::TouchesEndedStatePlay(const eng::TouchSet&) {}

void RoomProc020::MoveProcCore(const eng::Vec2& touchUI) {
    SpriteUnRetina* playerSprite = player->GetSprite();
    const eng::Vec2 p = GLToUI(playerSprite->getPosition());
    const eng::Vec2 s = GetStepDirection(p, touchUI);
    // A new step waits until the last one has finished, so steps start from a resting place and
    // the pieces stay on their grid.
    if ((s.x != 0 || s.y != 0) && playerSprite->getNumberOfRunningActions() == 0) {
        eng::Vec2 r = UIToRoom(p);
        if (StepPlayer(r, s)) {
            playerSprite->runAction(eng::MoveTo::create(kStepTime, UIToGL(RoomToUI(r))));
            app->PlayEffectAsync(sound::object_moved, false);
            if (door->getNumberOfRunningActions() == 0) {
                const eng::Vec2 d = GLToUI(door->getPosition());
                eng::Vec2 rd = UIToRoom(d);
                StepDoor(rd, s);
                door->runAction(eng::MoveTo::create(kStepTime, UIToGL(RoomToUI(rd))));
            }
        }
    }
    // Runs even when no step was taken. A step started just above has not moved anything yet, so
    // its result is seen by a later check.
    CheckPosition();
}

void RoomProc020::CheckPosition() {
    checkTimer = kCheckInterval;
    const int count = GetFadeoutPosCount(GLToUI(door->getPosition()), GLToUI(player->GetPosition()));
    if (count == 1) subState = SubInitFadeout;
    if (count == 2) subState = doorOpened ? SubInitClear : SubInitFadeout;
}

void RoomProc020::tickStatePlay(float dt) {
    switch (subState) {
    case SubIdle:
        tickStatePlaySubIdle(dt);
        break;
    case SubInitFadeout:
        tickStatePlaySubInitFadeout();
        break;
    case SubInitClear:
        tickStatePlaySubInitClear();
        break;
    default:
        break;
    }
}

void RoomProc020::tickStatePlaySubIdle(float dt) {
    checkTimer -= dt;
    if (checkTimer <= 0) CheckPosition();
}

// The cover is fully opaque when FadeoutEnd puts the pieces back, so the jump is not seen. Play
// resumes as it starts to clear, 0.25 seconds before it removes itself.
void RoomProc020::tickStatePlaySubInitFadeout() {
    app->PlayEffectAsync(sound::lights_out, false);
    SpriteUnRetina* cover =
        SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::frame_pixel);
    cover->setScaleX(288);
    cover->setScaleY(368);
    cover->setPosition(UIToGL(160, 232));
    cover->setOpacity(0);
    batch->addChild(cover, 999);
    cover->runAction(eng::Sequence::create({
        eng::FadeTo::create(0.5f, 255),
        eng::DelayTime::create(0.75f),
        eng::CallFunc::create([this] { FadeoutEnd(); }),
        eng::FadeTo::create(0.25f, 0),
        eng::RemoveSelf::create(),
    }));
    subState = SubFadeout;
}

// doorOpened is left alone, so a door opened before the fade stays open for the next try.
void RoomProc020::FadeoutEnd() {
    // A step still under way would carry a piece off its start again.
    door->stopAllActions();
    player->GetSprite()->stopAllActions();
    door->setPosition(UIToGL(kDoorStartUI));
    player->SetPosition(UIToGL(kPlayerStartUI));
    subState = SubIdle;
}

// Both pieces take the same time to the exact middle, so one callback, on the player's sequence,
// is enough to end the move.
void RoomProc020::tickStatePlaySubInitClear() {
    door->stopAllActions();
    player->GetSprite()->stopAllActions();
    door->runAction(eng::MoveTo::create(kStepTime, UIToGL(160, 232)));
    player->GetSprite()->runAction(eng::Sequence::create({
        eng::MoveTo::create(kStepTime, UIToGL(160, 232)),
        eng::CallFunc::create([this] { SubInitClearEnd(); }),
    }));
    subState = SubClear;
}

void RoomProc020::SubInitClearEnd() {
    state = StateInitMoveToDoor;
}

// No walk is needed, as the player already stands at the door's position.
void RoomProc020::tickStateInitMoveToDoor() {
    LeaveThroughDoor();
}
