#pragma once
// Room 8's rule: four picture panels start turned by one of three sets; each touch turns a panel a
// quarter, and with all four upright they make a button. Held, the button makes the drift grow; hold
// time adds up over separate holds, and 6 s of it fill the floor, which is the way out.
#include <array>

class Room008Snow {
public:
    static constexpr int kPanels = 4;
    static constexpr int kStartSets = 3;
    static constexpr float kFullHold = 6;   // seconds of holding that complete the drift
    static constexpr int kFlakesCalm = 25;  // flakes kept falling while the button is up
    static constexpr int kFlakesHeavy = 80; // and while it is held

    // Turns the panels as start set `set` (a draw below kStartSets) has them.
    void Deal(int set);
    // Panel i's rotation in quarter turns.
    int TurnOf(int i) const { return turns[i]; }
    // A touch turns panel i a quarter on; returns its new rotation.
    int TurnPanel(int i);
    bool AllUpright() const;

    // dt more seconds of holding; returns true once the drift is complete.
    bool Hold(float dt);
    float HoldTime() const { return holdTime; }
    float DriftScale() const { return DriftScaleY(holdTime); }

    // The drift timer: the hold time after dt more seconds of holding, never above kFullHold.
    static float AdvanceHoldTime(float holdTime, float dt);
    // The drift's vertical scale for a hold time (0 .. 2).
    static float DriftScaleY(float holdTime);
    static bool IsDriftComplete(float holdTime) { return holdTime / kFullHold >= 1; }

private:
    std::array<int, kPanels> turns{};
    float holdTime = 0;
};
