/*
 * Plays a puzzle whose rules live in `items`, while this class does the hit tests, the pictures
 * and the sounds. A touch is tried against the mark, sofa, first item, box, second item, door and
 * slot in that order. The branches up to the second item return, so an object in front takes the
 * touch from those after it. The door and slot tests run on to the end, where the slot's frame is
 * redrawn from the model.
 */
#include "rooms/RoomProc002.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"

namespace {
const eng::Rect kSofaPose[3] = {art::game_dot::sofa_rest, art::game_dot::sofa_jolt,
                                art::game_dot::sofa_lifted};
// Both items go to this one spot when taken, which works because opening the box hides the first.
const eng::Vec2 kSlotUI(160, 384);
const eng::Rect kAround16(-16, -16, 32, 32);
const eng::Rect kBelow16(0, -16, 0, 16);
} // namespace

RoomProc002::RoomProc002(eng::Node* parent) : RoomProcBase(parent) {
    // The base constructor has finished by now, so the virtual call reaches this class's Init.
    Init();
}

void RoomProc002::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room_background_a, {160, 232});
    slot = AddSprite(art::game_dot::slot_plain, kSlotUI);
    AddSprite(art::game_dot::plant, {48, 333});
    // Shares the sofa's position. Lifting moves the sofa from y 336 to 304, 32 points up, and the
    // item stays behind.
    firstItem = AddSprite(art::game_dot::item_silver_key, {112, 336});
    sofa = AddSprite(kSofaPose[0], {112, 336});
    sofaMark = AddSprite(art::game_dot::sofa_mark, {118, 280});
    sofaMark->setVisible(false);
    box = AddSprite(art::game_dot::box_closed, {256, 336});
    secondItem = AddSprite(art::game_dot::item_gold_key, {256, 336});
    secondItem->setVisible(false);
    door->setPosition(UIToGL(192, 333));
    player->SetPosition(UIToGL(287, 336));
    state = StatePlay;
}

void RoomProc002::UpdateSofaSprite() {
    // The sofa's state doubles as the index, so it must stay within 0 to 2 and keep the order of
    // kSofaPose.
    sofa->setTextureRect(kSofaPose[items.GetSofa()]);
    switch (items.GetSofa()) {
    case Room002Items::kSofaRest:
        sofa->setPosition(UIToGL(112, 336));
        sofaMark->setVisible(false);
        break;
    case Room002Items::kSofaJolted:
        sofa->setPosition(UIToGL(112, 336));
        sofaMark->setVisible(true);
        sofaMark->setPosition(UIToGL(128, 288));
        break;
    default:
        sofa->setPosition(UIToGL(112, 304));
        break;
    }
}

void RoomProc002::UpdateSelectItem(bool selected) {
    slot->setTextureRect(selected ? art::game_dot::slot_selected : art::game_dot::slot_plain);
}

void RoomProc002::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();

    // Tested before the sofa, so the mark wins wherever the two areas overlap.
    if (items.HasMark()) {
        // The mark's rectangle doubled about its centre.
        eng::Rect r = app->GetSpriteRect(sofaMark, false);
        // Moving the origin back by half the size keeps the centre: 20 x 10 at (100, 50) becomes
        // 40 x 20 at (90, 45).
        eng::Rect doubled(r.origin.x - r.size.width / 2, r.origin.y - r.size.height / 2, r.size.width * 2,
                          r.size.height * 2);
        if (doubled.containsPoint(p)) {
            app->PlayEffectAsync(sound::object_moved, false);
            items.TouchMark();
            UpdateSofaSprite();
            return;
        }
    }
    if (IsHit(sofa, p)) {
        app->PlayEffectAsync(sound::object_moved, false);
        items.TouchSofa();
        UpdateSofaSprite();
        return;
    }
    if (IsHit(firstItem, p, kAround16) && items.GetFirstItem() == Room002Items::kItemInRoom) {
        if (!items.TakeFirstItem()) return;
        app->PlayEffectAsync(sound::item_picked_up, false);
        firstItem->setPosition(UIToGL(kSlotUI));
        return;
    }
    if (IsHit(box, p, kBelow16) && items.GetBox() == Room002Items::kBoxShut) {
        // A refusal still uses up the touch, and the box answers with the door's sound.
        if (!items.TouchBox()) {
            PlayDoorSound();
            return;
        }
        app->PlayEffectAsync(sound::object_moved, false);
        box->setTextureRect(art::game_dot::box_open);
        firstItem->setVisible(false);
        secondItem->setVisible(true);
        UpdateSelectItem(false);
        return;
    }
    // The item is picked through the box's area, as both stand at (256, 336). The touch that opens
    // the box has returned above, so taking the item needs another one.
    if (IsHit(box, p, kAround16) && items.GetSecondItem() == Room002Items::kItemInRoom) {
        if (!items.TakeSecondItem()) return;
        app->PlayEffectAsync(sound::item_picked_up, false);
        secondItem->setPosition(UIToGL(kSlotUI));
        return;
    }
    if (IsHit(door, p, kDoorTolerance)) {
        if (items.TouchDoor()) {
            secondItem->setVisible(false);
            OpenDoor();
        } else {
            PlayDoorSound();
        }
    }
    // TouchSlot changes the model, so it must run only after the hit test has passed.
    if (IsHit(slot, p) && items.TouchSlot()) app->PlayEffectAsync(sound::slot_selected, false);
    UpdateSelectItem(items.IsItemSelected());
}

void RoomProc002::tickStateInitMoveToDoor() {
    QueueWalkOutTo(CharInfoPlayer::kLeft, UIToGL(192, 336));
}
