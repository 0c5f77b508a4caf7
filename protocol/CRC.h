#pragma once
// CRC-32 as zlib, PNG and IEEE 802.3 compute it (reflected, polynomial 0xEDB88320).
#include <cstddef>
#include <cstdint>

class CCRC {
public:
    CCRC() { MakeTbl(); }
    void MakeTbl();
    // Continues a running CRC: Update(Update(0, a), b) is the CRC of a followed by b.
    uint32_t Update(uint32_t crc, const void* data, size_t length) const;
    uint32_t GetCRC(const void* data, size_t length) const { return Update(0, data, length); }

private:
    uint32_t table_[256];
};
