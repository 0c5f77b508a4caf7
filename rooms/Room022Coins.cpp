/*
 * Turns resting coins into the tray's height, and reel symbols and chute taps into coins.
 */
#include "rooms/Room022Coins.h"

#include <algorithm>

float Room022Coins::FrameTargetY(int coinsCounted) {
    // The float division gives partial steps: 7 coins are a fifth of the way, about 355.
    return 336 + 96 * std::min(float(coinsCounted) / kCoinsToSink, 1.0f);
}

int Room022Coins::Payout(int symbol) {
    static constexpr int kPayout[4] = {5, 10, 20, 40};
    return symbol >= 0 && symbol < 4 ? kPayout[symbol] : 0;
}

int Room022Coins::Win(const std::array<int, kReelCount>& symbols) {
    if (symbols[0] != symbols[1] || symbols[1] != symbols[2]) return 0;
    return Payout(symbols[0]);
}

bool Room022Coins::CountResting(int resting) {
    const bool changed = resting > counted;
    counted = std::max(counted, resting);
    return changed;
}

int Room022Coins::TapChute(float draw) {
    if (taps < kLuckyTaps) {
        ++taps;
        // Results 67 to 99 pay, about a third of the draws.
        return int(draw * 100) >= 67 ? 1 : 0;
    }
    if (taps == kLuckyTaps) {
        // Moving past kLuckyTaps keeps the big drop from repeating.
        taps = kLuckyTaps + 1;
        return kLastTapCoins;
    }
    return 0;
}
