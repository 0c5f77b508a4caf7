#pragma once
// Where the rows of the time and coin ranking pages go and what they say, worked out from the stored
// list alone so that the pages only draw. Positions are UI points of the 320 x 480 screen.
#include <string>
#include <vector>

struct ScoreRankingInfo;

namespace avatar {

struct RankingRow {
    float y = 0;
    std::string rankText; // empty: tied with the row above, no rank label
    float rankX = 0;
    float rankBoxWidth = 24;
    float avatarX = 80;
    float nameX = 94;
    float nameWidth = 0; // the name column: a longer name is cut to it, clear of the score
    int avatarType = 0;
    std::string nickName;
    std::string scoreText;
    bool own = false;    // the player's row in the lower list: highlighted, drawn with the local avatar
    bool topRow = false; // one of the three rows at the top
};

// The score column: its text is right-aligned at kScoreRight.
constexpr float kScoreRight = 268;

struct PlayerIdentity {
    std::string friendID;
    std::string nickName;
    int type = 0;
};

// The time ranking: entries without a time leave the top three; the lower list shows them as "-".
std::vector<RankingRow> LayoutTimeRanking(const std::vector<ScoreRankingInfo>& list,
                                          const PlayerIdentity& player);
// The coin ranking: an entry with an empty friend ID ends its section.
std::vector<RankingRow> LayoutCoinRanking(const std::vector<ScoreRankingInfo>& list,
                                          const PlayerIdentity& player);
// The lower list's column shift for long rank numbers: 0 below 100, 8 per further digit.
float RankColumnShift(int rankOfFourthEntry);

} // namespace avatar
