#pragma once
// Room 15: the door hangs upside down from the ceiling above a heavy block. Turning the phone over
// makes everything fall up: break the block first (ten touches), open the door, then turn the phone.
#include "rooms/Room015FallUp.h"
#include "rooms/RoomProcBase.h"

class RoomProc015 : public RoomProcBase {
public:
    explicit RoomProc015(eng::Node* parent);
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;

private:
    enum SubState {
        kSubIdle = 0,
        kSubInitDrop = 1,
        kSubDropping = 2,
        kSubInitFadeout = 3,
        kSubFadingOut = 4,
        kSubWaitOpenDoor = 5,
    };

    void BlockShake();
    void BlockShakeEnd();
    void DropEnd();
    void FadeoutEnd();
    void AddDebris();
    void PlaceRoom();
    void tickStatePlay(float dt) override;
    void tickStatePlaySubIdle(float dt);
    void tickStatePlaySubInitDrop();
    void tickStatePlaySubInitFadeout();
    void tickStatePlaySubWaitOpenDoor();
    void tickStateInitMoveToDoor() override;

    eng::RefPtr<SpriteUnRetina> block; // null once broken
    eng::RefPtr<SpriteUnRetina> ceilingLedge;
    int subState = kSubIdle;
    Room015FallUp fallUp;
    int tilt = Room015FallUp::kTiltBetween;
    int doorOpened = 0;
};
