#pragma once
// What a room may read of the run it is played in: the mode and the whole run's clock. The in-game
// layer, the rooms' parent, implements it; the ending room reads it for the total time.
class PlayRun {
public:
    enum Mode { kModeNormal = 0, kModeTimeAttack = 1 };
    // Live clocks stop here (99:59'99).
    static constexpr float kClockCap = 5999.999f;

    virtual ~PlayRun() = default;
    virtual int GetMode() const = 0;
    virtual float GetTotalClock() const = 0;
};
