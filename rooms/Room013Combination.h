#pragma once
// Room 13's rule as numbers: six tiles in pairs (0, 5), (1, 3), (2, 4), one of each pair fixed for good
// and the other loose, falling on its third wiggle; three counters that turn 0..9 and round again; and
// the combination, each counter showing the digit of the tile that stayed from its pair.
#include <array>

class Room013Combination {
public:
    static constexpr int kTileCount = 6;
    static constexpr int kCounterCount = 3;
    static constexpr int kWigglesToFall = 3;
    // The door shows once this many tiles are gone.
    static constexpr int kGoneToShowDoor = 3;

    using Digits = std::array<int, kCounterCount>;
    using Present = std::array<bool, kTileCount>;

    Room013Combination() { wigglesLeft.fill(kWigglesToFall); }

    // The tile stays on the wall whatever is done to it.
    void KeepOnWall(int tile) { wigglesLeft[tile] = 0; }
    // One wiggle of a tile; true on the wiggle that shakes it loose (once, never for a fixed tile).
    bool Wiggle(int tile);
    // A counter touched once more: one up, 0 after 9. Returns its new digit.
    int TurnCounter(int counter);
    int Digit(int counter) const { return digits[counter]; }
    const Digits& GetDigits() const { return digits; }

    static bool IsDoorShown(int tilesGone) { return tilesGone >= kGoneToShowDoor; }
    // Each counter shows the digit of its pair's tile that is still present.
    static bool IsRight(const Digits& digits, const Present& present);

private:
    std::array<int, kTileCount> wigglesLeft{};
    Digits digits{};
};
