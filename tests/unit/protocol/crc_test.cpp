/*
 * Checks that the checksum is standard CRC-32: against the published check value, against zlib on
 * seeded random data, and against itself when the data comes in two pieces.
 */
#include "protocol/CRC.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

TEST(CRCTest, KnownVectorAndEmpty) {
    CCRC crc;
    EXPECT_EQ(crc.GetCRC("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.GetCRC(nullptr, 0), 0u);
    EXPECT_EQ(crc.GetCRC("a", 1), 0xE8B7BE43u);
}

TEST(CRCTest, MatchesZlibOnRandomData) {
    CCRC crc;
    std::mt19937 rng(1234);
    for (size_t length : {1u, 2u, 3u, 15u, 16u, 255u, 1024u, 4097u, 65536u}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        const uLong expected = crc32(0L, data.data(), static_cast<uInt>(data.size()));
        EXPECT_EQ(crc.GetCRC(data.data(), data.size()), static_cast<uint32_t>(expected))
            << "length " << length;
    }
}

TEST(CRCTest, UpdateChainsOverSplits) {
    CCRC crc;
    std::mt19937 rng(99);
    std::vector<uint8_t> data(300);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const uint32_t whole = crc.GetCRC(data.data(), data.size());
    // The running CRC starts at 0 and is handed on as the first argument. The splits are 0, 37 and
    // so on to 296, so the first piece is empty once and the last split leaves 4 bytes.
    for (size_t split = 0; split <= data.size(); split += 37) {
        const uint32_t first = crc.Update(0, data.data(), split);
        EXPECT_EQ(crc.Update(first, data.data() + split, data.size() - split), whole) << "split " << split;
    }
}

} // namespace
