// Room 13's combination: each counter must show the digit of the tile that stayed from its pair.
#include "rooms/Room013Combination.h"

#include <gtest/gtest.h>

namespace {
using Digits = Room013Combination::Digits;
using Present = Room013Combination::Present;

// Tiles that stay: one of each pair (0, 5), (1, 3), (2, 4).
Present Staying(int ofPair05, int ofPair13, int ofPair24) {
    Present p{};
    p[ofPair05] = p[ofPair13] = p[ofPair24] = true;
    return p;
}

TEST(Room013Combination, EachStayingSetHasExactlyItsOwnDigits) {
    struct Case {
        Present present;
        Digits right;
    };
    // Counter 0: 2 for tile 0, 3 for tile 5; counter 1: 5 for tile 2, 2 for tile 4;
    // counter 2: 3 for tile 1, 6 for tile 3.
    const Case cases[] = {
        {Staying(0, 1, 2), {2, 5, 3}}, {Staying(0, 1, 4), {2, 2, 3}}, {Staying(0, 3, 2), {2, 5, 6}},
        {Staying(0, 3, 4), {2, 2, 6}}, {Staying(5, 1, 2), {3, 5, 3}}, {Staying(5, 1, 4), {3, 2, 3}},
        {Staying(5, 3, 2), {3, 5, 6}}, {Staying(5, 3, 4), {3, 2, 6}},
    };
    for (const Case& c : cases) {
        int rightCount = 0;
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                for (int d = 0; d < 10; ++d) {
                    const bool right = Room013Combination::IsRight({a, b, d}, c.present);
                    rightCount += right;
                    if (right) {
                        EXPECT_EQ(a, c.right[0]);
                        EXPECT_EQ(b, c.right[1]);
                        EXPECT_EQ(d, c.right[2]);
                    }
                }
        EXPECT_EQ(rightCount, 1) << c.right[0] << c.right[1] << c.right[2];
    }
}

TEST(Room013Combination, TwoRightCountersOrTheFallenTilesDigitsAreWrong) {
    const Present stay = Staying(0, 1, 2);
    const struct {
        Digits digits;
        const char* why;
    } wrong[] = {
        {{2, 5, 0}, "third counter still 0"},
        {{2, 2, 3}, "middle counter shows the fallen tile 4's digit"},
        {{3, 5, 3}, "first counter shows the fallen tile 5's digit"},
        {{2, 5, 6}, "last counter shows the fallen tile 3's digit"},
        {{0, 0, 0}, "untouched"},
    };
    for (const auto& w : wrong) EXPECT_FALSE(Room013Combination::IsRight(w.digits, stay)) << w.why;
}

TEST(Room013Combination, BothTilesOfAPairPresentDoNotMakeTwoAnswersRight) {
    // Before any tile has fallen all six are present: a counter can score for only one of its pair,
    // so every combination of the staying digits scores exactly three.
    Present all{};
    all.fill(true);
    EXPECT_TRUE(Room013Combination::IsRight({2, 5, 3}, all));
    EXPECT_TRUE(Room013Combination::IsRight({3, 2, 6}, all));
    // Nothing present: nothing scores.
    EXPECT_FALSE(Room013Combination::IsRight({2, 5, 3}, Present{}));
}

TEST(Room013Combination, OnlyTheLooseTileFallsAndOnlyOnItsThirdWiggle) {
    Room013Combination c;
    c.KeepOnWall(0);
    const struct {
        int tile;
        bool falls;
    } wiggles[] = {
        {0, false}, {0, false}, {0, false}, {0, false}, // fixed: never falls
        {5, false}, {5, false}, {5, true},              // loose: the third wiggle
        {5, false}, {5, false}, {5, false},             // already gone: never again
        {1, false}, {3, false}, {1, false}, {1, true},  // wiggles count per tile
    };
    for (const auto& w : wiggles) EXPECT_EQ(c.Wiggle(w.tile), w.falls) << "tile " << w.tile;
}

TEST(Room013Combination, CountersRoundFromNineToZeroAndAreRightOnlyWhenTurnedThere) {
    Room013Combination c;
    const Present stay = Staying(0, 1, 2);
    for (int i = 0; i < 2; ++i) c.TurnCounter(0);
    for (int i = 0; i < 15; ++i) c.TurnCounter(1); // once round and on to 5
    for (int i = 0; i < 3; ++i) c.TurnCounter(2);
    EXPECT_EQ(c.GetDigits(), (Digits{2, 5, 3}));
    EXPECT_TRUE(Room013Combination::IsRight(c.GetDigits(), stay));
    c.TurnCounter(2);
    EXPECT_FALSE(Room013Combination::IsRight(c.GetDigits(), stay));
    for (int i = 0; i < 9; ++i) c.TurnCounter(2);
    EXPECT_EQ(c.Digit(2), 3);
    EXPECT_TRUE(Room013Combination::IsRight(c.GetDigits(), stay));
}

TEST(Room013Combination, TheDoorShowsOnceThreeTilesAreGone) {
    EXPECT_FALSE(Room013Combination::IsDoorShown(0));
    EXPECT_FALSE(Room013Combination::IsDoorShown(2));
    EXPECT_TRUE(Room013Combination::IsDoorShown(3));
}
} // namespace
