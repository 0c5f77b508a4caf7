#pragma once
// Room 2: lift the sofa, take the item under it, use it on the box, take the second item from the box
// and use it on the door.
#include "rooms/RoomProcBase.h"

class RoomProc002 : public RoomProcBase {
public:
    explicit RoomProc002(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;

private:
    void tickStateInitMoveToDoor() override;
    void UpdateSofaSprite();
    void UpdateSelectItem(bool selected);
    // Each item lies in the room, then sits in the item slot, then is used up.
    enum ItemState { kItemInRoom = 0, kItemInSlot = 1, kItemUsed = 2 };
    enum BoxState { kBoxShut = 0, kBoxOpened = 1 };

    bool HasItemInSlot() const {
        return itemSelected || firstItemState == kItemInSlot || secondItemState == kItemInSlot;
    }

    eng::RefPtr<SpriteUnRetina> firstItem, box, sofa, sofaMark, secondItem, slot;
    int sofaPose = 0;
    int firstItemState = kItemInRoom;
    int boxState = kBoxShut;
    int secondItemState = kItemInRoom;
    bool itemSelected = false;
};
