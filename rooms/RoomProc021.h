#pragma once
// Room 21: four buttons near the corners stay pressed while a finger holds them and for 1 s after.
// The door high on the back wall opens only when it is touched while all four are pressed; the
// player then climbs the ladder to it.
#include "rooms/RoomProcBase.h"
#include <array>

// The buttons' release timers: 1 s while held, running down once let go; pressed while above 0.
class Room021ButtonTimers {
public:
    static constexpr int kCount = 4;
    static constexpr float kGrace = 1;

    bool IsPressed(int i) const { return timers[i] > 0; }
    bool IsHeld(int i) const { return held[i]; }
    bool IsAnyHeld() const;
    // A button can be pressed again only once its grace has run out.
    bool CanPress(int i) const { return !held[i] && !IsPressed(i); }
    void Press(int i);
    void LetGo(int i) { held[i] = false; }
    int PressedCount() const;
    // Runs the released buttons' timers; returns a bit per button that came up in this frame.
    unsigned Tick(float dt);
    float Timer(int i) const { return timers[i]; }

private:
    std::array<bool, kCount> held{};
    std::array<float, kCount> timers{};
};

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
