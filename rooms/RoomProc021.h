#pragma once
// Room 21: four buttons near the corners stay pressed while a finger holds them and for 1 s after.
// The door high on the back wall opens only when it is touched while all four are pressed; the
// player then climbs the ladder to it.
#include "rooms/Room021ButtonTimers.h"
#include "rooms/RoomProcBase.h"

class RoomProc021 : public RoomProcBase {
public:
    explicit RoomProc021(eng::Node* parent);
    bool IsEnablePushTitleButton() override { return !buttons.IsAnyHeld(); }
    // Fingers lifted after the door opened still let their buttons go.
    void TouchesEnded(const eng::TouchSet& touches) override;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickFrameStart(float) override { LetGoDeadFingers(); }
    void tickStatePlay(float dt) override;
    void tickStateInitMoveToDoor() override;
    void PressButton(int i, eng::Touch* touch);
    void LetGo(int i);
    void LetGoDeadFingers();

    eng::RefPtr<SpriteUnRetina> buttonSprites[Room021ButtonTimers::kCount];
    eng::RefPtr<eng::Touch> holders[Room021ButtonTimers::kCount];
    Room021ButtonTimers buttons;
    // Locked until touched with all four buttons held; then it opens on that touch.
    enum DoorState { kDoorLocked = 0, kDoorUnlocked = 1, kDoorOpened = 2 };
    int doorState = kDoorLocked;
};
