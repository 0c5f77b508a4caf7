/*
 * Lets the player drag four parts around the room and snaps a part into place when it is released
 * near its spot. selectedPart and previousTouchPoint carry a drag from the touch that takes a part
 * to the one that drops it. No flag records progress: a tap on the door calls ClearCheck, which
 * reads the sprites' positions afresh and decides between opening and just the door sound.
 */
#include "rooms/RoomProc010.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"

namespace {
const eng::Rect kPartRects[Room010Parts::kCount] = {art::game_dot::room10_part0, art::game_dot::room10_part1,
                                                    art::game_dot::room10_part2, art::game_dot::room10_part3};
const eng::Vec2 kPartStarts[Room010Parts::kCount] = {{74, 308}, {134, 349}, {240, 336}, {258, 256}};
const eng::Rect kPartTolerance(-16, -16, 32, 32);
constexpr float kSnapTime = 0.05f;

bool IsCleared(const eng::Vec2& p) {
    return p.x == 0 && p.y == 0;
}
} // namespace

RoomProc010::RoomProc010(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

void RoomProc010::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room10_background, {160, 232});
    for (int i = 0; i < Room010Parts::kCount; ++i) parts[i] = AddSprite(kPartRects[i], kPartStarts[i], 10);
    door->setPosition(UIToGL(160, 174));
    player->SetPosition(UIToGL(271, 176));
    state = StatePlay;
}

// Called for moves as well as new touches, so a finger sliding onto a part picks it up. While one
// part is held the others are ignored, and the lowest index wins where hit areas overlap.
void RoomProc010::TakePart(const eng::Vec2& glPoint) {
    if (selectedPart >= 0) return;
    for (int i = 0; i < Room010Parts::kCount; ++i) {
        if (!IsHit(parts[i], glPoint, kPartTolerance)) continue;
        selectedPart = i;
        previousTouchPoint = eng::Vec2();
        // A part caught while it snaps stays in the hand, not in the snap.
        parts[i]->stopAllActions();
        return;
    }
}

void RoomProc010::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, true);
    if (!t) return;
    const eng::Vec2 gl = t->getLocation();
    TakePart(gl);
    if (!IsHit(door, gl, kDoorTolerance)) return;
    if (ClearCheck())
        OpenDoor();
    else
        PlayDoorSound();
}

void RoomProc010::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* t = GetTouch(touches, false);
    if (!t) return;
    const eng::Vec2 gl = t->getLocation();
    const eng::Vec2 p = GLToUI(gl);
    TakePart(gl);
    if (selectedPart >= 0 && !IsCleared(previousTouchPoint)) {
        // Starts from the sprite's own position, so travel cut off by KeepInRoom is not made up
        // later. With the part at (74, 308), a finger going from (80, 300) to (90, 305) asks for
        // (84, 313).
        const eng::Vec2 from = GLToUI(parts[selectedPart]->getPosition());
        const eng::Vec2 to(from.x + p.x - previousTouchPoint.x, from.y + p.y - previousTouchPoint.y);
        parts[selectedPart]->setPosition(UIToGL(Room010Parts::KeepInRoom(selectedPart, to)));
    }
    previousTouchPoint = p;
}

void RoomProc010::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (!GetTouch(touches, false)) return;
    if (selectedPart >= 0) {
        // Copied because selectedPart is already -1 when the callback runs, 0.05 s later.
        const int part = selectedPart;
        SpriteUnRetina* sprite = parts[part].get();
        if (Room010Parts::IsNearPlace(part, GLToUI(sprite->getPosition()))) {
            sprite->runAction(eng::Sequence::create({
                eng::MoveTo::create(kSnapTime, UIToGL(GetCorrectPos(part))),
                eng::CallFunc::create([this, part] { PartsMoveEnd(part); }),
            }));
        }
    }
    selectedPart = -1;
}

// Ends the snap exactly on the place: the door compares positions exactly.
void RoomProc010::PartsMoveEnd(int part) {
    parts[part]->setPosition(UIToGL(GetCorrectPos(part)));
    app->PlayEffectAsync(sound::ending_sparkle, false);
}

bool RoomProc010::ClearCheck() const {
    for (int i = 0; i < Room010Parts::kCount; ++i) {
        const eng::Vec2 p = parts[i]->getPosition();
        const eng::Vec2 place = UIToGL(GetCorrectPos(i));
        // Exact comparison works because PartsMoveEnd sets the position from this same expression.
        // A part still sliding into place fails the test, so a tap on the door during the last
        // snap does not open it.
        if (p.x != place.x || p.y != place.y) return false;
    }
    return true;
}
