#pragma once
// Room 7: a gravity maze. The player falls towards whichever edge the phone is tipped to; he must be
// tipped, step by step, onto the ledge in front of the door and stand there upright with it open.
#include "rooms/RoomProcBase.h"

class RoomProc007 : public RoomProcBase {
public:
    explicit RoomProc007(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

    // Gravity directions are the player's quarter turns: feet down, left, up, right.
    enum Gravity { kDown = 0, kLeftWall = 1, kUp = 2, kRightWall = 3 };

    // The gravity a sample asks for (components in g).
    static int WantedGravity(double x, double y);
    // One frame of falling: moves `centre` (room coordinates) by `speed` along gravity `g` and rests it
    // on the first wall the probe (taken before the move) touches. Returns whether he is landed.
    static bool Fall(int g, float speed, eng::Vec2& centre);
    // Standing on the door's ledge: two points below its centre (cut to whole points) and at most 8
    // points beside it. Both in UI points.
    static bool IsInFrontOfDoor(const eng::Vec2& playerUI, const eng::Vec2& doorUI);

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
