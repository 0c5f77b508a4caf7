// The title screen's arithmetic: pager layout both ways, page marks, the page-change rule, the
// unlocked-room run, the best-time badge grades and the record time text.
#include "title/TitleRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TitlePager, PagesWalkedFromTheCurrentOneGoLeftOrRight) {
    struct Case {
        int k;
        bool toLeft;
        float x;
    } cases[] = {{0, true, 0},  {1, true, -320}, {2, true, -640},
                 {0, false, 0}, {1, false, 320}, {2, false, 640}};
    for (const Case& c : cases) EXPECT_EQ(title::PageX(c.k, c.toLeft, 320), c.x) << c.k << " " << c.toLeft;
}

TEST(TitlePager, RowPlacesEachSubPageRelativeToTheCurrent) {
    // Approached with the finger moving right the row shows its last sub-page, else its first.
    EXPECT_EQ(title::RowX(0, 0, 320), 0);
    EXPECT_EQ(title::RowX(6, 0, 320), 1920);
    EXPECT_EQ(title::RowX(0, 6, 320), -1920);
    EXPECT_EQ(title::RowX(6, 6, 320), 0);
    EXPECT_EQ(title::RowX(2, 3, 320), -320);
    EXPECT_EQ(title::RowX(4, 3, 320), 320);
}

TEST(TitlePager, MarksAreCentredSixteenPointsApart) {
    struct Case {
        int count;
        int firstX;
    } cases[] = {{7, 112}, {6, 120}, {1, 160}, {2, 152}};
    for (const Case& c : cases) EXPECT_EQ(title::FirstMarkX(c.count, 320), c.firstX) << c.count;
    // Seven marks: 112, 128, ... 208, symmetric about the centre.
    EXPECT_EQ(title::FirstMarkX(7, 320) + 16 * 6, 208);
}

TEST(TitlePager, DeadZoneIsSevenPointsEitherWay) {
    struct Case {
        float start, x;
        bool inside;
    } cases[] = {{100, 107, true}, {100, 93, true},    {100, 107.9f, true}, {100, 108, false},
                 {100, 92, false}, {100, 92.5f, true}, {100, 100, true}};
    for (const Case& c : cases)
        EXPECT_EQ(title::InDeadZone(c.start, c.x), c.inside) << c.start << "->" << c.x;
}

TEST(TitlePager, FlickNeedsSeventeenPointsInTimeAndASlowDragHalfTheScreen) {
    struct Case {
        float from, to, elapsed, window;
        bool change;
    } cases[] = {
        {100, 117, 0.1f, 0.5f, true},                               // quick 17: page change
        {100, 116, 0.1f, 0.5f, false},                              // quick 16: slides back
        {100, 83, 0.1f, 0.5f, true},                                // the other way
        {100, 116.9f, 0.1f, 0.5f, false},                           // truncated to 16
        {100, 117, 0.5f, 0.5f, false},                              // too slow for a flick
        {100, 117, 0.24f, 0.25f, true},                             // the row's own window
        {100, 117, 0.25f, 0.25f, false},  {0, 159, 9, 0.5f, false}, // slow: 159 is not enough
        {0, 160, 9, 0.5f, true},                                    // slow: 160 is
        {300, 140, 9, 0.5f, true},
    };
    for (const Case& c : cases) {
        int adx = std::abs(title::TruncatedDistance(c.from, c.to));
        EXPECT_EQ(title::IsPageChange(adx, c.elapsed, c.window, 320), c.change)
            << c.from << "->" << c.to << " after " << c.elapsed;
    }
}

TEST(TitleRoomSelect, UnlockedRunStopsAtTheFirstRoomWithoutAClear) {
    int none[25] = {};
    EXPECT_EQ(title::ClearedRun(none, 25), 0);
    int two[25] = {100, 100};
    EXPECT_EQ(title::ClearedRun(two, 25), 2);
    // Room 5 cleared but room 4 not: the run is 3, so rooms up to number 4 are playable.
    int gap[25] = {100, 100, 100, 0, 100};
    EXPECT_EQ(title::ClearedRun(gap, 25), 3);
    int all[25];
    for (int& t : all) t = 1;
    EXPECT_EQ(title::ClearedRun(all, 25), 25);
    int negative[25] = {100, -5, 100};
    EXPECT_EQ(title::ClearedRun(negative, 25), 1);
}

TEST(TitleAchievement, BestTimeGradesAndRecordTimes) {
    struct Case {
        int time;
        int grade;
        const char* text;
    } cases[] = {
        {0, -1, "--:--'--"},       {-3, -1, "--:--'--"},      {1, 0, "00:00'01"},
        {25000, 0, "04:10'00"},    {25001, 1, "04:10'01"},    {27000, 1, "04:30'00"},
        {27001, 2, "04:30'01"},    {36000, 2, "06:00'00"},    {36001, -1, "06:00'01"},
        {5999998, -1, "99:59'98"}, {5999999, -1, "99:59'99"}, {7000000, -1, "99:59'99"},
        {123456, -1, "20:34'56"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(title::BestTimeGrade(c.time), c.grade) << c.time;
        EXPECT_EQ(title::FormatRecordTime(c.time), c.text) << c.time;
    }
}

} // namespace
