#include "protocol/ScoreRanges.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreRanges, EdgesOfEachValue) {
    struct Case {
        int32_t best, first, coins;
        bool valid;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, true},                   // nothing yet
        {12001, 12001, 0, true},           // the fastest real run
        {12000, 0, 0, false},              // faster than any real run
        {1, 0, 0, false},
        {9999998, 9999998, 9999999, true}, // the longest and the most
        {9999999, 0, 0, false},
        {0, 9999999, 0, false},
        {0, -1, 0, false},
        {0, 0, 10000000, false},
        {0, 0, -1, false},
        {-12001, 0, 0, false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(score::IsValidReport(c.best, c.first, c.coins), c.valid)
            << c.best << " " << c.first << " " << c.coins;
}

} // namespace
