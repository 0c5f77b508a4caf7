#include "protocol/CRC.h"

namespace {
// Eight tables: entry[k][b] is the CRC of byte b followed by k zero bytes, so that eight bytes are
// folded in with eight lookups and no dependency between them.
struct CrcTables {
    uint32_t entry[8][256] = {};
    constexpr CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
            entry[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                entry[k][i] = (entry[k - 1][i] >> 8) ^ entry[0][entry[k - 1][i] & 0xFF];
    }
};
constexpr CrcTables kTables;

uint32_t LoadLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

uint32_t CCRC::Update(uint32_t crc, const void* data, size_t length) const {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto& t = kTables.entry;
    uint32_t c = ~crc;
    for (; length >= 8; length -= 8, bytes += 8) {
        const uint32_t lo = c ^ LoadLittle32(bytes), hi = LoadLittle32(bytes + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; length > 0; --length, ++bytes) c = t[0][(c ^ *bytes) & 0xFF] ^ (c >> 8);
    return ~c;
}
