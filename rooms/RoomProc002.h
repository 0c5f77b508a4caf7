#pragma once
// Room 2: lift the sofa, take the item under it, use it on the box, take the second item from the box
// and use it on the door.
#include "rooms/Room002Items.h"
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

    eng::RefPtr<SpriteUnRetina> firstItem, box, sofa, sofaMark, secondItem, slot;
    Room002Items items;
};
