#pragma once
// Room 9: a sliding-block puzzle under a door high on the back wall. Stack blocks A, B and C in the
// middle column and open the door; the player climbs the stack and walks in.
#include "rooms/Room009SlideBlocks.h"
#include "rooms/RoomProcBase.h"

class RoomProc009 : public RoomProcBase {
public:
    explicit RoomProc009(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickStatePlay(float dt) override;
    void tickStateInitMoveToDoor() override;
    int BlockAt(const eng::Vec2& glPoint);
    void PlaceBlock(int block);

    eng::RefPtr<SpriteUnRetina> blocks[Room009SlideBlocks::kCount];
    Room009SlideBlocks layout;
    int selectedBlock = -1;
    eng::Vec2 previousTouchPoint;
    int doorOpened = 0;
    float checkClock = 0;
};
