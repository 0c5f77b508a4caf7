// The game's random source must keep the 48-bit linear congruential sequence that seeded play scripts
// and room layouts were made with. The expected values come from the generator's own definition, not
// from the C library, so a change of generator fails here.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// X' = (0x5DEECE66D X + 0xB) mod 2^48, seeded as (seed << 16) | 0x330E; a draw is X' >> 17.
class Reference {
public:
    explicit Reference(long seed) : x((static_cast<uint64_t>(seed) << 16 | 0x330E) & kMask) {}
    long Next() {
        x = (0x5DEECE66DULL * x + 0xB) & kMask;
        return static_cast<long>(x >> 17);
    }

private:
    static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
    uint64_t x;
};

TEST(RandomTest, EveryKindOfDrawTakesOneValueOfTheSeededSequence) {
    for (long seed : {0L, 7L, 4242L, 1767225600L}) {
        eng::SeedRandom(seed);
        Reference ref(seed);
        for (int i = 0; i < 40; ++i) {
            const long bits = ref.Next();
            const double unit = static_cast<double>(bits) / 2147483648.0;
            switch (i % 3) {
            case 0:
                EXPECT_EQ(eng::RandomBits(), bits) << "seed " << seed << " draw " << i;
                break;
            case 1:
                EXPECT_EQ(eng::RandomUnit(), unit) << "seed " << seed << " draw " << i;
                break;
            default:
                EXPECT_EQ(eng::RandomUnitFloat(), static_cast<float>(unit))
                    << "seed " << seed << " draw " << i;
            }
        }
    }
}

// floor(value x n / 2^31), for the bounds the game draws below.
TEST(RandomTest, DrawBelowNIsTheValueScaledDown) {
    for (int n : {2, 5, 35, 100, 256, 288}) {
        eng::SeedRandom(4242);
        Reference ref(4242);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(eng::RandomBelow(n), static_cast<int>((static_cast<int64_t>(ref.Next()) * n) >> 31))
                << "n " << n << " draw " << i;
    }
}

TEST(RandomTest, DrawsStayBelowTheirBound) {
    eng::SeedRandom(99);
    for (int i = 0; i < 2000; ++i) {
        const double u = eng::RandomUnit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        const int b = eng::RandomBelow(3);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 3);
    }
}

} // namespace
