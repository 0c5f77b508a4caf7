#pragma once
// Room 18's rule as a state machine: the door and then the key hang in the tree's crown, each shaken
// down by five shakes; the key taken from the floor goes to the item slot, and selected there it
// opens the door; with both down, a swipe across the foot of the trunk fells the tree, and with the
// door open and the tree felled the player can leave. The stages are ordered: later compare greater.
#include "engine/core/Geometry.h"

class Room018Tree {
public:
    static constexpr int kShakesPerDrop = 5;
    enum DoorState { kDoorInTree = 0, kDoorOnFloor = 1, kDoorOpened = 2 };
    enum KeyState { kKeyInTree = 0, kKeyOnFloor = 1, kKeyInSlot = 2, kKeyUsed = 3 };
    enum Drop { kDropNothing, kDropDoor, kDropKey };

    // The crown can be shaken while it still holds the door or the key.
    bool CanShake() const { return door == kDoorInTree || key == kKeyInTree; }
    // A shake has ended; every fifth drops what still hangs there, the door first.
    Drop ShakeEnded();
    void DoorLanded() { door = kDoorOnFloor; }
    void KeyLanded() { key = kKeyOnFloor; }
    // The door on the floor is touched: true when it opens (the key selected in the slot, now used);
    // false for the rattle.
    bool TouchDoor();
    // The key on the floor is touched: true when it goes to the slot.
    bool TakeKey();
    // The item slot is touched: true when the selection toggles (something in the slot or selected).
    bool TouchSlot();
    // With the door and the key down and the tree standing, a swipe may fell it.
    bool CanFell() const { return door >= kDoorOnFloor && key >= kKeyOnFloor && !treeFelled; }
    void TreeFelled() { treeFelled = true; }
    bool IsEnableClear() const { return door >= kDoorOpened && treeFelled; }

    // A stroke from one side of the trunk's foot to the other (UI points).
    static bool IsFellingSwipe(const eng::Vec2& from, const eng::Vec2& to);

    DoorState GetDoor() const { return door; }
    KeyState GetKey() const { return key; }
    bool IsItemSelected() const { return itemSelected; }

private:
    DoorState door = kDoorInTree;
    KeyState key = kKeyInTree;
    bool treeFelled = false;
    bool itemSelected = false;
    int shakes = 0;
};
