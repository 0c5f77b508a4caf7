#pragma once
// Room 7: a gravity maze. The player falls towards whichever edge the phone is tipped to; he must be
// tipped, step by step, onto the ledge in front of the door and stand there upright with it open.
#include "rooms/Room007Gravity.h"
#include "rooms/RoomProcBase.h"

class RoomProc007 : public RoomProcBase {
public:
    explicit RoomProc007(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;

private:
    void tickCharPos();
    void tickStatePlay(float) override;
    void tickStateInitMoveToDoor() override;

    int doorOpened = 0;
    bool turnedToDoor = false;
    bool landed = true;
    float fallSpeed = 0; // points per frame
};
