/*
 * Pure functions without state: the same arguments give the same result, and distances are
 * truncated to whole points before they are compared.
 */
#include "title/TitleRules.h"

#include <cstdio>
#include <cstdlib>

namespace title {

int TruncatedDistance(float from, float to) {
    return static_cast<int>(to - from);
}

bool InDeadZone(float startX, float x) {
    // From 100, a move to 107.9 truncates to 7 and is still inside; 108 is outside.
    int d = static_cast<int>(startX - x);
    return d >= -kDeadZone && d <= kDeadZone;
}

bool IsPageChange(int absDistance, float elapsed, float flickWindow, float screenWidth) {
    return absDistance >= screenWidth * 0.5f || (absDistance > kFlickDistance && elapsed < flickWindow);
}

float PageX(int k, bool toLeft, float screenWidth) {
    return static_cast<float>(k) * (toLeft ? -1.0f : 1.0f) * screenWidth;
}

float RowX(int i, int current, float screenWidth) {
    return static_cast<float>(i - current) * screenWidth;
}

int FirstMarkX(int markCount, float screenWidth) {
    // The division by 2 is integral. On 320 points two marks start at 152, and three start at 136
    // + 8 = 144, so the middle one sits at 160.
    int x = static_cast<int>(screenWidth / 2 - ((markCount + 1) / 2) * 16 + 8);
    if (markCount % 2 == 1) x += 8;
    return x;
}

int ClearedRun(const int* firstClearTimes, int roomCount) {
    int count = 0;
    while (count < roomCount && firstClearTimes[count] > 0) ++count;
    return count;
}

int BestTimeGrade(int t) {
    if (t <= 0 || t > 36000) return -1;
    if (t <= 25000) return 0;
    if (t <= 27000) return 1;
    return 2;
}

std::string FormatRecordTime(int t) {
    if (t <= 0) return "--:--'--";
    if (t > 5999998) t = 5999999;
    char text[16];
    // 12345 gives 2 minutes, 3 seconds and 45 hundredths: 02:03'45.
    std::snprintf(text, sizeof text, "%02d:%02d'%02d", (t % 600000) / 6000, (t % 6000) / 100, t % 100);
    return text;
}

} // namespace title
