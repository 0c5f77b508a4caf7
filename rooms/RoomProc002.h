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
    bool HasItemInSlot() const { return itemSelected || firstItemState == 1 || secondItemState == 1; }

    eng::RefPtr<SpriteUnRetina> firstItem, box, sofa, sofaMark, secondItem, slot;
    int sofaPose = 0;
    int firstItemState = 0;
    int boxState = 0;
    int secondItemState = 0;
    bool itemSelected = false;
};
