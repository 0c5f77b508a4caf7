#pragma once
// Room 2's rule as an order: the sofa lifted (two touches: jolted, then lifted) shows the first item;
// taken to the slot and selected there it opens the box, which shows the second item; taken and
// selected, that one opens the door. The jolted sofa's mark drops it back to rest.
class Room002Items {
public:
    enum SofaPose { kSofaRest = 0, kSofaJolted = 1, kSofaLifted = 2 };
    // Each item lies in the room, then sits in the item slot, then is used up.
    enum ItemState { kItemInRoom = 0, kItemInSlot = 1, kItemUsed = 2 };
    enum BoxState { kBoxShut = 0, kBoxOpened = 1 };

    // A touch on the sofa moves it on to its next pose, round to rest.
    void TouchSofa() { sofa = static_cast<SofaPose>((sofa + 1) % 3); }
    // The mark shows only while the sofa is jolted; touched, it drops the sofa back to rest.
    bool HasMark() const { return sofa == kSofaJolted; }
    void TouchMark() { sofa = kSofaRest; }
    // The first item can be taken only from under the lifted sofa: true when it goes to the slot.
    bool TakeFirstItem();
    // The shut box is touched: true when it opens (the first item selected in the slot, now used).
    bool TouchBox();
    // The second item can be taken only from the opened box: true when it goes to the slot.
    bool TakeSecondItem();
    // The door is touched: true when it opens (the second item selected in the slot, now used).
    bool TouchDoor();
    // The item slot is touched: true when the selection toggles (something in the slot or selected).
    bool TouchSlot();

    SofaPose GetSofa() const { return sofa; }
    ItemState GetFirstItem() const { return first; }
    ItemState GetSecondItem() const { return second; }
    BoxState GetBox() const { return box; }
    bool IsItemSelected() const { return itemSelected; }

private:
    bool HasItemInSlot() const { return itemSelected || first == kItemInSlot || second == kItemInSlot; }

    SofaPose sofa = kSofaRest;
    ItemState first = kItemInRoom;
    BoxState box = kBoxShut;
    ItemState second = kItemInRoom;
    bool itemSelected = false;
};
