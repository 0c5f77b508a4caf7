/*
 * Moves the two items from room to slot to used; each method tests its whole condition first and
 * otherwise returns false with nothing changed.
 */
#include "rooms/Room002Items.h"

bool Room002Items::TakeFirstItem() {
    if (first != kItemInRoom || sofa != kSofaLifted) return false;
    first = kItemInSlot;
    return true;
}

bool Room002Items::TouchBox() {
    if (box != kBoxShut || first != kItemInSlot || !itemSelected) return false;
    first = kItemUsed;
    box = kBoxOpened;
    // One flag serves both items, so it is cleared here; left set, the second item would count as
    // selected once taken.
    itemSelected = false;
    return true;
}

bool Room002Items::TakeSecondItem() {
    if (second != kItemInRoom || box != kBoxOpened) return false;
    second = kItemInSlot;
    return true;
}

bool Room002Items::TouchDoor() {
    if (second != kItemInSlot || !itemSelected) return false;
    second = kItemUsed;
    itemSelected = false;
    return true;
}

bool Room002Items::TouchSlot() {
    if (!HasItemInSlot()) return false;
    itemSelected = !itemSelected;
    return true;
}
