#include "server/ConnectionQuota.h"

#include <gtest/gtest.h>

namespace {

using Holder = ConnectionQuota::Holder;

// Who makes room for a newcomer: the newcomer's own address when that address is at its share, else
// anyone; the lowest class first, the oldest within it; nobody while there is room.
TEST(ConnectionQuota, DropsTheRightHolderOrNone) {
    const std::string a = "10.0.0.1", b = "10.0.0.2", c = "10.0.0.3", unnamed;
    const auto t = [](int seconds) {
        return ConnectionQuota::Clock::time_point(std::chrono::seconds(seconds));
    };
    const std::vector<Holder> holders = {
        {1, &a, 1, t(5)}, {2, &a, 1, t(3)}, {3, &b, 2, t(1)}, {4, &b, 0, t(9)}, {5, &a, 2, t(0)},
    };
    const struct {
        const char* what;
        size_t maxTotal, maxPerAddress;
        const std::string* newcomer;
        int victim;
    } cases[] = {
        {"room for all", 10, 10, &c, -1},
        {"total full: the lowest class, though youngest", 5, 10, &c, 4},
        {"address a full: its lowest class, the oldest of it", 10, 3, &a, 2},
        {"address a full, newcomer from b with room", 10, 3, &b, -1},
        {"both full: the newcomer's own address first", 5, 3, &a, 2},
        {"not named yet: no address share applies", 10, 1, &unnamed, -1},
        {"not named yet, total full: the lowest class", 5, 1, &unnamed, 4},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ConnectionQuota(k.maxTotal, k.maxPerAddress).VictimFor(*k.newcomer, holders), k.victim)
            << k.what;
    EXPECT_EQ(ConnectionQuota(1, 1).VictimFor(a, {}), -1);
}

// The quick "fits" answer never lets in a newcomer that would need someone dropped: every pair of
// limits up to one past the holders, every count of them, every newcomer.
TEST(ConnectionQuota, FitsBesideNeverHidesAVictim) {
    const std::string a = "10.0.0.1", b = "10.0.0.2", unnamed;
    std::vector<Holder> all;
    for (int i = 0; i < 6; ++i)
        all.push_back(
            {i, i % 3 ? &a : &b, i % 3, ConnectionQuota::Clock::time_point(std::chrono::seconds(i))});
    for (size_t maxTotal = 1; maxTotal <= all.size() + 1; ++maxTotal)
        for (size_t maxPerAddress = 1; maxPerAddress <= all.size() + 1; ++maxPerAddress)
            for (size_t count = 0; count <= all.size(); ++count) {
                const ConnectionQuota quota(maxTotal, maxPerAddress);
                const std::vector<Holder> holders(all.begin(), all.begin() + std::ptrdiff_t(count));
                bool anyVictim = false;
                for (const std::string* newcomer : {&a, &b, &unnamed})
                    anyVictim = anyVictim || quota.VictimFor(*newcomer, holders) >= 0;
                if (quota.FitsBeside(count)) {
                    EXPECT_FALSE(anyVictim)
                        << maxTotal << " total, " << maxPerAddress << " an address, " << count << " holders";
                }
            }
    EXPECT_TRUE(ConnectionQuota(10, 10).FitsBeside(5));
}

} // namespace
