#pragma once
// Room 16: no floor. The player drifts with the tilt and the room wraps around at its edges; the closed
// door is solid. Open it and steer him into the doorway.
#include "rooms/Room016Drift.h"
#include "rooms/RoomProcBase.h"

class RoomProc016 : public RoomProcBase {
public:
    explicit RoomProc016(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;

private:
    void PlaceCopies();
    void tickStatePlay(float) override;
    void tickStateInitMoveToDoor() override;

    eng::RefPtr<SpriteUnRetina> copies[8];
    eng::Vec2 velocity; // points per frame, y up
    int doorOpened = 0;
};
