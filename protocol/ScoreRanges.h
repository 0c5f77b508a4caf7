#pragma once
// The values a score report may carry, in the units the game counts: times in hundredths of a second,
// coins as the room's counter shows them. The game sends only values within them and the server
// refuses the rest, so both read them from here.
#include <cstdint>

namespace score {

// A best time below this cannot be a real run of every room; 0 means none yet.
inline constexpr int32_t kFastestBestTime = 12001;
inline constexpr int32_t kLongestTime = 9999998;
inline constexpr int32_t kMostCoins = 9999999;

constexpr bool IsValidBestTime(int32_t time) {
    return time == 0 || (time >= kFastestBestTime && time <= kLongestTime);
}
constexpr bool IsValidFirstTime(int32_t time) {
    return time >= 0 && time <= kLongestTime;
}
constexpr bool IsValidCoinTotal(int32_t coins) {
    return coins >= 0 && coins <= kMostCoins;
}
constexpr bool IsValidReport(int32_t bestTime, int32_t firstTime, int32_t coins) {
    return IsValidBestTime(bestTime) && IsValidFirstTime(firstTime) && IsValidCoinTotal(coins);
}

} // namespace score
