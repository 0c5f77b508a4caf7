#pragma once
// Room 19's rule as numbers: 2 to 6 balls of each of three colours, three counters that turn 0..9
// and round again, and the door, which opens once every counter shows the number of balls of its
// colour. The switch that freezes the balls is made once its two halves meet in the middle.
#include <array>

class Room019Counters {
public:
    static constexpr int kColourCount = 3;
    static constexpr int kFewestBalls = 2, kMostBalls = 6;
    using Counts = std::array<int, kColourCount>;

    // The number of balls of a colour for a draw in [0, 1).
    static int BallCountFor(float draw) { return int(draw * 5) + kFewestBalls; }
    // A counter touched once more: one up, 0 after 9.
    static int NextCounterValue(int value) { return value >= 9 ? 0 : value + 1; }
    // Every counter shows the number of balls of its colour.
    static bool IsCountRight(const Counts& counters, const Counts& ballCounts);
    // The halves (UI x of their centres) touch: the left one is far enough right and the right one
    // far enough left.
    static bool IsSwitchJoined(float leftHalfX, float rightHalfX) {
        return leftHalfX >= 152 && rightHalfX <= 168;
    }

    void SetBallCount(int colour, int count) { ballCounts[colour] = count; }
    int BallCount(int colour) const { return ballCounts[colour]; }
    // Turns a counter once; returns its new value.
    int TurnCounter(int counter) { return counters[counter] = NextCounterValue(counters[counter]); }
    int CounterValue(int counter) const { return counters[counter]; }
    bool IsRight() const { return IsCountRight(counters, ballCounts); }

private:
    Counts counters{};
    Counts ballCounts{};
};
