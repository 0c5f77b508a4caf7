#pragma once
// Where a finished run's score goes: the server gets the values it would take (protocol/ScoreRanges.h),
// the host's leaderboard the best times long enough to be real runs of every room; nothing goes
// anywhere while the player has switched sending off.
class CSettings;
class SocketManager;

struct ScoreRoute {
    bool toServer = false;
    bool toLeaderboard = false;
};

ScoreRoute RouteScore(bool sendingDisabled, int bestClearTime, int firstClearTime, int coinTotal);
// Sends the score as RouteScore says: through `manager` (none: the server part is dropped) and to the
// host's leaderboard. `settings` holds the player's switch (none: sending is on).
void SendScoreReport(SocketManager* manager, const CSettings* settings, int bestClearTime, int firstClearTime,
                     int coinTotal);
