/*
 * XORs a whole body with one byte picked from a table built at compile time, so the same index
 * scrambles and restores.
 */
#include "protocol/EncryptDataUtil.h"

#include <array>

namespace {
constexpr std::array<uint8_t, 256> MakeScrambleTable() {
    std::array<uint8_t, 256> table{};
    // The remainder is at most 254, so entries run from 1 to 255: a 0 would leave the body
    // unchanged. Index 0 gives 1 + 199 = 200.
    for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(1 + ((i * 151 + 199) % 255));
    return table;
}
constexpr std::array<uint8_t, 256> kScrambleTable = MakeScrambleTable();
} // namespace

uint8_t CEncryptDataUtil::TableEntry(uint8_t index) {
    return kScrambleTable[index];
}

size_t CEncryptDataUtil::EncryptData(uint8_t index, void* buffer, size_t length) const {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const uint8_t key = kScrambleTable[index];
    for (size_t i = 0; i < length; ++i) bytes[i] ^= key;
    return length;
}
