// The ranking pages' rows worked out from stored lists: rank labels and ties, the lower list's column
// shift and numbering, the player's own row, the entries each page leaves out, and the time format.
#include "engine/scene/LabelTTF.h"
#include "save/CSettings.h"
#include "title/AvatarText.h"
#include "title/RankingLayout.h"
#include "title/TitleNodeAvatarRanking.h"

#include <gtest/gtest.h>

namespace {

using avatar::RankingRow;

// Sets the fields by name, so the score comes first here although the struct itself begins with
// the rank. The defaults serve tests in which nickname and avatar do not matter.
ScoreRankingInfo Entry(int score, int rank, const std::string& id, const std::string& nick = "p",
                       int type = 1) {
    ScoreRankingInfo e;
    e.score = score;
    e.rank = rank;
    e.friendID = id;
    e.nickName = nick;
    e.avatarType = type;
    return e;
}

// Picks out the rank column so that a test can compare it in one go; a blank string marks a row
// tied with the one above.
std::vector<std::string> RankTexts(const std::vector<RankingRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.rankText);
    return out;
}

// Friend ID, local nickname and local avatar type. The last two differ from what the list entries
// carry, so a row shows which source it was drawn from.
const avatar::PlayerIdentity kPlayer{"5555555555", "Me", 42};

// Times are in hundredths of a second: 123456 is 1234.56 s, or 20 minutes and 34.56 seconds.
// 599999 is the longest time that fits the two-digit minutes; from 600000 on, as for 0, the result
// is all zeros.
TEST(RankingTimeFormat, MinutesSecondsHundredths) {
    const struct {
        int t;
        const char* text;
    } cases[] = {{1, "00:00'01"},      {6000, "01:00'00"},   {123456, "20:34'56"},
                 {599999, "99:59'99"}, {600000, "00:00'00"}, {0, "00:00'00"}};
    for (const auto& c : cases) EXPECT_EQ(avatar::FormatTime(c.t), c.text) << c.t;
}

// The label goes up by one per distinct score, not per row: 100, 100, 300 gives 1, blank, 2. The
// stored ranks are not used here, as 0, 100, 200 carries ranks 1 to 3 and is labelled 1 and 2.
TEST(TimeRankingLayout, TopThreeRankLabelsCountDistinctScoresAndSkipEntriesWithoutTime) {
    const struct {
        std::vector<int> scores;
        std::vector<std::string> ranks;
    } cases[] = {
        {{100, 200, 300}, {"1", "2", "3"}},
        {{100, 100, 300}, {"1", "", "2"}},
        {{100, 100, 100}, {"1", "", ""}},
        {{0, 100, 200}, {"1", "2"}}, // no time: not shown, the rows close up
        {{-5, 0, 100}, {"1"}},
    };
    for (const auto& c : cases) {
        std::vector<ScoreRankingInfo> list;
        for (size_t i = 0; i < c.scores.size(); ++i)
            list.push_back(Entry(c.scores[i], int(i) + 1, "id" + std::to_string(i)));
        const auto rows = avatar::LayoutTimeRanking(list, kPlayer);
        EXPECT_EQ(RankTexts(rows), c.ranks);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Row position follows the rows actually drawn, at 80, 104 and 128, so an entry left
            // out leaves no gap.
            EXPECT_EQ(rows[r].y, 80 + 24 * float(r));
            EXPECT_EQ(rows[r].avatarX, 80);
            EXPECT_FALSE(rows[r].own);
        }
    }
}

// The shift makes room for digits beyond the second: 8 points for three, 16 for four, and at most
// 24 from five on. Rank 0, meaning no rank, also takes the full 24.
TEST(TimeRankingLayout, LowerListShiftsForLongRanksAndNumbersFromTheFirstRank) {
    const struct {
        int rank;
        float shift;
    } shifts[] = {{0, 24},  {1, 0},     {99, 0},     {100, 8},    {150, 8},
                  {999, 8}, {1000, 16}, {10000, 24}, {500000, 24}};
    for (const auto& s : shifts) EXPECT_EQ(avatar::RankColumnShift(s.rank), s.shift) << s.rank;

    std::vector<ScoreRankingInfo> list = {Entry(100, 1, "a"),    Entry(200, 2, "b"),    Entry(300, 3, "c"),
                                          Entry(5000, 150, "d"), Entry(5000, 150, "e"), Entry(6000, 152, "f"),
                                          Entry(0, 0, "g")};
    const auto rows = avatar::LayoutTimeRanking(list, kPlayer);
    ASSERT_EQ(rows.size(), 7u);
    // The fourth entry starts the lower list, which has its own top at 164, whatever the height of
    // the rows above.
    EXPECT_EQ(rows[3].y, 164);
    EXPECT_EQ(rows[3].rankText, "150");
    EXPECT_EQ(rows[4].rankText, ""); // tied with the row above
    // The entry's stored rank is 152, but only the first stored rank, 150, is used. From there the
    // labels count distinct scores, so the next new score gets 151.
    EXPECT_EQ(rows[5].rankText, "151");
    // In the lower list an entry without a time keeps its row and shows dashes, while among the
    // top three it is dropped.
    EXPECT_EQ(rows[6].rankText, "-");
    EXPECT_EQ(rows[6].scoreText, "--:--:--");
    // The first rank, 150, shifts the columns by 8: the avatar from 80 to 88 and the name from 94
    // to 102.
    EXPECT_EQ(rows[3].avatarX, 88);
    EXPECT_EQ(rows[3].nameX, 102);
    EXPECT_EQ(rows[3].rankX, 64);
    EXPECT_EQ(rows[3].rankBoxWidth, 96);
}

// The player's ID appears in both parts. In the top three the row is drawn like anyone else's with
// the received "Old"; in the lower list it is marked and takes "Me" and avatar 42 from the local
// identity instead of "Old" and 7.
TEST(TimeRankingLayout, OwnEntryIsHighlightedOnlyInTheLowerListWithTheLocalAvatar) {
    std::vector<ScoreRankingInfo> list = {Entry(100, 1, kPlayer.friendID, "Old"), Entry(200, 2, "b"),
                                          Entry(300, 3, "c"), Entry(400, 4, kPlayer.friendID, "Old", 7)};
    const auto rows = avatar::LayoutTimeRanking(list, kPlayer);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0].own);
    EXPECT_EQ(rows[0].nickName, "Old");
    EXPECT_TRUE(rows[3].own);
    EXPECT_EQ(rows[3].nickName, "Me");
    EXPECT_EQ(rows[3].avatarType, 42);
}

// The lower list stops after ten rows, so the last is entry 13 at y = 164 + 216 = 380 and seven
// entries are not drawn.
TEST(TimeRankingLayout, TwentyEntriesDrawThreePlusTen) {
    std::vector<ScoreRankingInfo> list;
    for (int i = 0; i < 20; ++i) list.push_back(Entry(100 + i, i + 1, "id" + std::to_string(i)));
    const auto rows = avatar::LayoutTimeRanking(list, kPlayer);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows.back().y, 164 + 24 * 9);
    EXPECT_EQ(rows.back().rankText, "13");
}

// Here a blank ID ends the section where the time ranking would close up. The top three stop after
// "a" and "b"; the lower list starts anew at the fourth entry, draws "d" and the player, and stops
// before "g", which gives four rows.
TEST(CoinRankingLayout, EmptyFriendIDEndsItsSectionAndZeroCoinsShowAsZero) {
    std::vector<ScoreRankingInfo> list = {
        Entry(9, 1, "a"), Entry(9, 1, "b"), Entry(0, 3, ""), Entry(5, 4, "d"), Entry(0, 5, kPlayer.friendID),
        Entry(0, 6, ""),  Entry(0, 7, "g")};
    const auto rows = avatar::LayoutCoinRanking(list, kPlayer);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(RankTexts(rows), (std::vector<std::string>{"1", "", "4", "5"}));
    EXPECT_EQ(rows[1].scoreText, "9");
    // No coins is a real result and is drawn as 0, unlike a missing time with its dashes.
    EXPECT_EQ(rows[3].scoreText, "0");
    EXPECT_TRUE(rows[3].own);
    EXPECT_EQ(rows[3].nickName, "Me");
    EXPECT_FALSE(rows[0].own);
}

TEST(RankingLayout, NameColumnEndsBeforeTheWidestScoreAtEveryShift) {
    // The lower list with its widest shift (rank 10000 and up), the widest time and coin count.
    const std::string longName = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    std::vector<ScoreRankingInfo> list = {Entry(599999, 1, "a", longName), Entry(599999, 2, "b", longName),
                                          Entry(599999, 3, "c", longName),
                                          Entry(599999, 10000, "d", longName)};
    // The first pass uses the scores as times, 99:59'99 being the widest; the second overwrites
    // them with a seven-digit coin count and lays the same list out as coins.
    for (int coins : {0, 1}) {
        if (coins) {
            for (auto& e : list) e.score = 9999999;
        }
        const auto rows =
            coins ? avatar::LayoutCoinRanking(list, kPlayer) : avatar::LayoutTimeRanking(list, kPlayer);
        ASSERT_EQ(rows.size(), 4u);
        for (const RankingRow& row : rows) {
            // Measures the score with a real label, because its width depends on the font and
            // cannot be worked out from the text alone.
            eng::LabelTTF* score = eng::LabelTTF::create(row.scoreText, "Arial", 13);
            ASSERT_NE(score, nullptr);
            EXPECT_GT(row.nameWidth, 40) << "room for a short name";
            // The score is right-aligned at kScoreRight, so its left edge is that minus its width,
            // and the name box has to end before it. 94 is the unshifted name column, so the
            // message shows the shift that failed.
            EXPECT_LT(row.nameX + row.nameWidth, avatar::kScoreRight - score->getContentSize().width)
                << row.scoreText << " at shift " << row.nameX - 94;
        }
    }
    // The labels are autoreleased and no main loop runs in this test, so the pool is emptied by
    // hand.
    eng::AutoreleasePool::drain();
}

// 5000 leads, then the two 6000s in the order received. 0, -1 and 9999999 all count as no time:
// were 9999999 a real time, "f" would come before "b" and "e".
TEST(AvatarRankingOrder, BestTimeFirstRecordsWithoutTimeLastTiesKeepTheirOrder) {
    std::vector<AvatarResInfo> records = {{"a", "A", 0, 6000}, {"b", "B", 0, 0},  {"c", "C", 0, 5000},
                                          {"d", "D", 0, 6000}, {"e", "E", 0, -1}, {"f", "F", 0, 9999999}};
    std::string order;
    for (const auto& r : TitleNodeAvatarRanking::OrderRecords(records)) order += r.friendID;
    EXPECT_EQ(order, "cadbef");
}

// The player's ID goes at the end, and is not added again if it is already in the list, wherever
// it stands. With no friends the list is the player alone.
TEST(AvatarRankingOrder, RequestListAddsThePlayerUnlessListed) {
    EXPECT_EQ(TitleNodeAvatarRanking::RequestList({"1", "2"}, "9"),
              (std::vector<std::string>{"1", "2", "9"}));
    EXPECT_EQ(TitleNodeAvatarRanking::RequestList({"9", "2"}, "9"), (std::vector<std::string>{"9", "2"}));
    EXPECT_EQ(TitleNodeAvatarRanking::RequestList({}, "9"), (std::vector<std::string>{"9"}));
}

TEST(AvatarText, LabelsGetValidBoundedTextWhateverTheServerSent) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and the 'a'
    // of "ai" would become part of \xff.
    EXPECT_EQ(avatar::CleanText("K\xff"
                                "ai\x01\x7f"),
              "Kai");
    // An encoded surrogate and an overlong form are removed although their bytes look like UTF-8
    // sequences; the valid four-byte emoji stays.
    EXPECT_EQ(avatar::CleanText("\xed\xa0\x80x\xc0\xafy\xf0\x9f\x98\x80"), "xy\xf0\x9f\x98\x80");
    EXPECT_EQ(avatar::CleanText("a\nb"), "a\nb");
    // Cut on a character boundary: three bytes of "é" pairs fit, the fourth does not.
    EXPECT_EQ(avatar::CleanText("\xc3\xa9\xc3\xa9\xc3\xa9", 5), "\xc3\xa9\xc3\xa9");
    // Only %s is filled in. Other conversions have no argument here and come through as plain
    // text.
    EXPECT_EQ(avatar::FormatWithString("ID: %s %d %n", "123"), "ID: 123 %d %n");
    // Whatever the length of the argument, the result is held to 63 bytes.
    EXPECT_LE(avatar::FormatWithString("%s", std::string(500, 'x')).size(), 63u);
}

} // namespace
