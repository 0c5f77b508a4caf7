#include "app/ScoreReport.h"

#include "app/NativeBridge.h"
#include "online/SocketManager.h"
#include "protocol/ScoreRanges.h"
#include "save/CSettings.h"

namespace {
// Hundredths of a second: the leaderboard takes only best times of three minutes or more.
constexpr int kLeaderboardShortest = 18000;
} // namespace

ScoreRoute RouteScore(bool sendingDisabled, int bestClearTime, int firstClearTime, int coinTotal) {
    ScoreRoute route;
    if (sendingDisabled) return route;
    // What the server would refuse is not sent (a best time of 0, none yet, is).
    if (!score::IsValidReport(bestClearTime, firstClearTime, coinTotal)) return route;
    route.toServer = true;
    route.toLeaderboard = bestClearTime >= kLeaderboardShortest;
    return route;
}

void SendScoreReport(SocketManager* manager, const CSettings* settings, int bestClearTime, int firstClearTime,
                     int coinTotal) {
    const ScoreRoute route =
        RouteScore(settings && settings->disableSendScore, bestClearTime, firstClearTime, coinTotal);
    if (route.toServer && manager) manager->SendScore(bestClearTime, firstClearTime, coinTotal);
    if (route.toLeaderboard) NativeSendScore(bestClearTime);
}
