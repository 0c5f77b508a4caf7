#pragma once
// Room 18: the door and its key are hidden in a big tree's crown. Shake the crown until they drop, use
// the key on the door, and fell the tree with a swipe across the foot of its trunk; the player jumps
// the stump and leaves.
#include "rooms/Room018Tree.h"
#include "rooms/RoomProcBase.h"

class RoomProc018 : public RoomProcBase {
public:
    explicit RoomProc018(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    enum SubState {
        SubIdle = 0,
        SubInitShake = 1,
        SubShake = 2,
        SubInitDropDoor = 3,
        SubDropDoor = 4,
        SubInitDropKey = 5,
        SubDropKey = 6,
        SubInitDropTree = 7,
        SubDropTree = 8,
    };

    void tickStatePlay(float) override;
    void tickStatePlaySubIdle();
    void tickStatePlaySubInitShake();
    void tickStatePlaySubInitDropDoor();
    void tickStatePlaySubInitDropKey();
    void tickStatePlaySubInitDropTree();
    void InitShakeEnd();
    void InitDropDoorEnd();
    void InitDropKeyEnd();
    void InitDropTreeEnd();
    void DropSprite(eng::Node* sprite, void (RoomProc018::*end)());
    void TouchesBeganStatePlaySubIdle(const eng::Vec2& glPoint);
    void TouchesMovedStatePlaySubIdle(const eng::Vec2& uiPoint);
    void UpdateSelectItem(bool selected);
    void tickStateInitMoveToDoor() override;

    eng::RefPtr<SpriteUnRetina> slot, felledTree, stump, crown, trunk, key;
    eng::Vec2 swipeStart;
    int subState = SubIdle;
    Room018Tree tree;
};
