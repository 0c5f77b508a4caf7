#pragma once
// Room 16: no floor. The player drifts with the tilt and the room wraps around at its edges; the closed
// door is solid. Open it and steer him into the doorway.
#include "rooms/RoomProcBase.h"

class RoomProc016 : public RoomProcBase {
public:
    explicit RoomProc016(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

    // Tilt gathers into the velocity (points per frame, y up), each axis kept within +-16.
    static void AddTilt(eng::Vec2& velocity, double x, double y);
    // After a move: wraps the UI position into the room and, while the door is closed, pushes the player
    // out of it along one axis, stopping the velocity on that axis.
    static eng::Vec2 WrapAndPush(eng::Vec2 ui, eng::Vec2& velocity, bool doorClosed, const eng::Vec2& doorUI);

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
