#pragma once
// Room 22's rule as numbers: the coins resting in the tray weigh it down, and with 35 counted (the
// count never goes back) the player is level with the door; the way out needs the door open and the
// tray at rest. The chute drops a coin on a lucky tap for its first 30 taps and 40 on the 31st, and
// only while the tray still wants coins; three equal symbols on the reels pay by the symbol.
#include <array>

class Room022Coins {
public:
    static constexpr int kCoinsToSink = 35;
    static constexpr int kLuckyTaps = 30;
    static constexpr int kLastTapCoins = 40;
    static constexpr int kReelCount = 3;

    // The tray frame's UI y for a count: its lowest point, 96 points down, with 35 coins.
    static float FrameTargetY(int coinsCounted);
    static int Payout(int symbol);
    // What the reels pay once stopped: three equal symbols pay by the symbol, anything else nothing.
    static int Win(const std::array<int, kReelCount>& symbols);

    // Coins seen resting in the tray now; true when the count went up.
    bool CountResting(int resting);
    int Counted() const { return counted; }
    bool IsSunk() const { return counted >= kCoinsToSink; }
    bool IsChuteOpen() const { return !IsSunk(); }
    // Whether the next chute tap takes a random draw.
    bool ChuteTapDraws() const { return taps < kLuckyTaps; }
    // A chute tap (draw in [0, 1) when ChuteTapDraws); returns how many coins it drops.
    int TapChute(float draw);
    int ChuteTaps() const { return taps; }
    bool IsWayOut(bool doorOpen, bool trayAtRest) const { return IsSunk() && doorOpen && trayAtRest; }

private:
    int counted = 0;
    int taps = 0;
};
