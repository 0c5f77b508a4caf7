#include "protocol/CRC.h"

namespace {
struct CrcTable {
    uint32_t entry[256] = {};
    constexpr CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
            entry[i] = c;
        }
    }
};
constexpr CrcTable kTable;
} // namespace

uint32_t CCRC::Update(uint32_t crc, const void* data, size_t length) const {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) c = kTable.entry[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
