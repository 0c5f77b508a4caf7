/*
 * Turns a stored score list into drawable rows in two passes that append to one vector: the first
 * three entries, then up to ten more. The time and coin rankings share both passes; Kind decides
 * how a score is written and what an unusable entry does. Neither pass sorts the list, and a tie
 * is seen only between neighbouring rows, so equal scores must stand together.
 */
#include "title/RankingLayout.h"

#include "save/CSettings.h"
#include "title/AvatarText.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace avatar {

namespace {

constexpr int kTopCount = 3;
constexpr int kLowerCount = 10;
constexpr int kRankCap = 99999;
constexpr float kTopY = 80, kLowerY = 164, kRowStep = 24;
// Room left of the score for its widest text ("99:59'99", or a coin count of seven digits) and a gap.
constexpr float kScoreRoom = 64;

enum class Kind { Time, Coin };

std::string ScoreText(Kind kind, int score) {
    if (kind == Kind::Coin) return std::to_string(score);
    return score < 1 ? "--:--:--" : FormatTime(score);
}

void LayoutTop(Kind kind, const std::vector<ScoreRankingInfo>& list, std::vector<RankingRow>& rows) {
    const size_t n = std::min<size_t>(list.size(), kTopCount);
    int distinct = 0;
    int previous = 0;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        const ScoreRankingInfo& e = list[i];
        if (kind == Kind::Time && e.score <= 0) continue;
        if (kind == Kind::Coin && e.friendID.empty()) break;
        RankingRow row;
        row.topRow = true;
        // The height follows the rows made so far, so a skipped time entry leaves no gap.
        row.y = kTopY + kRowStep * float(rows.size());
        // A tie uses up no number: scores 50, 50, 70 are labelled "1", "" and "2".
        if (first || e.score != previous) row.rankText = std::to_string(++distinct);
        first = false;
        previous = e.score;
        row.rankX = 60;
        row.avatarType = e.avatarType;
        row.nickName = e.nickName;
        row.nameWidth = kScoreRight - kScoreRoom - row.nameX;
        row.scoreText = ScoreText(kind, e.score);
        rows.push_back(std::move(row));
    }
}

void LayoutLower(Kind kind, const std::vector<ScoreRankingInfo>& list, const PlayerIdentity& player,
                 std::vector<RankingRow>& rows) {
    // Without this the unsigned subtraction below would wrap, and list[kTopCount] would be read
    // past the end.
    if (list.size() <= size_t(kTopCount)) return;
    const size_t m = std::min<size_t>(list.size() - kTopCount, kLowerCount);
    const float shift = RankColumnShift(list[kTopCount].rank);
    int firstRank = kRankCap;
    // Only the lowest non-zero stored rank counts, as the start of the numbering: ranks 0, 12, 13
    // make the first row 12. If all are 0, it starts at kRankCap.
    for (size_t k = 0; k < m; ++k) {
        const int rank = list[kTopCount + k].rank;
        if (rank != 0) firstRank = std::min(firstRank, rank);
    }
    int counter = firstRank - 1;
    long long previous = -1;
    for (size_t k = 0; k < m; ++k) {
        const ScoreRankingInfo& e = list[kTopCount + k];
        if (kind == Kind::Coin && e.friendID.empty()) break;
        RankingRow row;
        row.y = kLowerY + kRowStep * float(k);
        // The rank text is centred, so its middle moves by half the shift while the avatar and
        // name move by all of it.
        row.rankX = 60 + shift / 2;
        row.rankBoxWidth = 96;
        if (e.score != previous) {
            previous = e.score;
            ++counter;
            // A run of equal scores without a time still moves the counter on once.
            row.rankText = (kind == Kind::Time && e.score < 1) ? "-" : std::to_string(counter);
        }
        // The empty check keeps entries without an ID from matching a player who has none.
        row.own = !player.friendID.empty() && e.friendID == player.friendID;
        row.avatarType = row.own ? player.type : e.avatarType;
        row.nickName = row.own ? player.nickName : e.nickName;
        row.avatarX = 80 + shift;
        row.nameX = 94 + shift;
        row.nameWidth = kScoreRight - kScoreRoom - row.nameX;
        row.scoreText = ScoreText(kind, e.score);
        rows.push_back(std::move(row));
    }
}

} // namespace

// Rank 150 has a log10 of about 2.2, floored to 2, which gives 8. Rank 0 counts as 99999 and gives
// 24; a negative rank gives 0.
float RankColumnShift(int rank) {
    const int r0 = rank == 0 ? kRankCap : std::min(kRankCap, rank);
    if (r0 < 1) return 0;
    const int digits = int(std::floor(std::log10(double(r0))));
    return 8.0f * float(std::max(0, digits - 1));
}

std::vector<RankingRow> LayoutTimeRanking(const std::vector<ScoreRankingInfo>& list,
                                          const PlayerIdentity& player) {
    std::vector<RankingRow> rows;
    LayoutTop(Kind::Time, list, rows);
    LayoutLower(Kind::Time, list, player, rows);
    return rows;
}

std::vector<RankingRow> LayoutCoinRanking(const std::vector<ScoreRankingInfo>& list,
                                          const PlayerIdentity& player) {
    std::vector<RankingRow> rows;
    LayoutTop(Kind::Coin, list, rows);
    LayoutLower(Kind::Coin, list, player, rows);
    return rows;
}

} // namespace avatar
