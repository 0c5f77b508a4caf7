#pragma once
// Room 5: the door sits on a ledge high on the back wall. Drag the right ladder against the ledge and
// touch the door; the player walks over, climbs and leaves. A ball rolls with the tilt, for fun.
#include "rooms/Room005Ladder.h"
#include "rooms/RoomProcBase.h"

class RoomProc005 : public RoomProcBase {
public:
    explicit RoomProc005(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickBall();
    void tickStatePlay(float dt) override;
    void tickStateInitMoveToDoor() override;
    bool IsInGrabArea(const eng::Vec2& uiPoint) const;

    eng::RefPtr<SpriteUnRetina> ledge, ladder, ball;
    eng::RefPtr<eng::Touch> draggingTouch;
    eng::Vec2 previousTouchPoint; // UI
    eng::Vec2 ballSpeed;          // points per frame; only x rolls the ball
    int doorOpened = 0;
    float checkClock = 0;
};
