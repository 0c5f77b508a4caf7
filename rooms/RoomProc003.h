#pragma once
// Room 3: the door is high on the right wall. Shift the five boxes into a staircase rising to the
// right and open the door; the player climbs the boxes and leaves.
#include "rooms/Room003BoxStack.h"
#include "rooms/RoomProcBase.h"

class RoomProc003 : public RoomProcBase {
public:
    explicit RoomProc003(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickStatePlay(float dt) override;
    bool IsEnableClear() const;
    void tickStateInitMoveToDoor() override;
    int BoxAt(const eng::Vec2& glPoint);
    void PlaceBoxes();

    eng::RefPtr<SpriteUnRetina> boxes[Room003BoxStack::kCount];
    Room003BoxStack stack;
    eng::Touch* activeTouch = nullptr; // identity only; the base keeps the touch alive
    eng::Vec2 previousTouchPoint;
    int selectedBox = -1;
    int doorOpened = 0;
    float checkDelay = 0;
};
