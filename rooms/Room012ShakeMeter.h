#pragma once
// Room 12's rule: the bottle's pressure is a count of shakes. A shake is a jump of 1 g or more between
// consecutive y readings, counted at most once per sound cooldown, and the fifteenth counted shake
// brings full pressure; from then on shakes only sound, and once the cap is off they are silent.

class Room012ShakeMeter {
public:
    enum Sound { kSilent, kPlayShakeSound };
    static constexpr int kFullPressureShakes = 15;

    // One sample's y component; subState is the bottle's (0 counts, 1 only sounds).
    Sound Sample(float y, int subState);
    // Sub-state 0's run-down; returns true once the count means full pressure.
    bool tickIdle(float dt);
    // Sub-state 1's run-down.
    void tickShakeMax(float dt);
    // How many bubbles rise in the bottle at the present count.
    int WantedBubbles() const { return 4 * (shakeCount / 3) + 5; }

    int ShakeCount() const { return shakeCount; }
    float ShakeActivity() const { return shakeActivity; }

private:
    bool havePreviousY = false;
    float previousY = 0;
    float shakeActivity = 0;
    float soundCooldown = 0;
    int shakeCount = 0;
};
