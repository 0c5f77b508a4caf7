/*
 * Steps the door, the key and the selection through their stages. ShakeEnded only names what
 * falls; the stage changes when DoorLanded or KeyLanded is called, and until then another five
 * shakes name the same drop.
 */
#include "rooms/Room018Tree.h"

namespace {
bool InBox(const eng::Vec2& p, float x0, float x1, float y0, float y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
// The two sides of the trunk's foot that a felling swipe must join.
bool InLeftBox(const eng::Vec2& ui) {
    // The boxes leave a gap from x 154 to 166 that belongs to neither side.
    return InBox(ui, 82, 154, 288, 354);
}
bool InRightBox(const eng::Vec2& ui) {
    return InBox(ui, 166, 238, 288, 354);
}
} // namespace

Room018Tree::Drop Room018Tree::ShakeEnded() {
    if (++shakes < kShakesPerDrop) return kDropNothing;
    shakes = 0;
    if (door == kDoorInTree) return kDropDoor;
    if (key == kKeyInTree) return kDropKey;
    return kDropNothing;
}

bool Room018Tree::TouchDoor() {
    if (key != kKeyInSlot || !itemSelected) return false;
    key = kKeyUsed;
    door = kDoorOpened;
    itemSelected = false;
    return true;
}

bool Room018Tree::TakeKey() {
    if (key != kKeyOnFloor) return false;
    key = kKeyInSlot;
    return true;
}

bool Room018Tree::TouchSlot() {
    // An empty slot can still be deselected, but only a key in it can be selected.
    if (!itemSelected && key != kKeyInSlot) return false;
    itemSelected = !itemSelected;
    return true;
}

bool Room018Tree::IsFellingSwipe(const eng::Vec2& from, const eng::Vec2& to) {
    return (InLeftBox(from) && InRightBox(to)) || (InRightBox(from) && InLeftBox(to));
}
