#pragma once
// Room 21's rule: four buttons and the door that opens only while all of them are pressed.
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
    // The locked door gives way to a touch only while all four are pressed.
    bool IsAllPressed() const { return PressedCount() == kCount; }
    // Runs the released buttons' timers; returns a bit per button that came up in this frame.
    unsigned Tick(float dt);
    float Timer(int i) const { return timers[i]; }

private:
    std::array<bool, kCount> held{};
    std::array<float, kCount> timers{};
};
