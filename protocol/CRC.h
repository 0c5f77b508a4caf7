#pragma once
// CRC-32 as zlib, PNG and IEEE 802.3 compute it (reflected, polynomial 0xEDB88320), eight bytes a step.
// The tables are one set for the whole program, made at compile time, so a CRC object costs nothing to
// make.
#include <cstddef>
#include <cstdint>

class CCRC {
public:
    // Continues a running CRC: Update(Update(0, a), b) is the CRC of a followed by b.
    uint32_t Update(uint32_t crc, const void* data, size_t length) const;
    uint32_t GetCRC(const void* data, size_t length) const { return Update(0, data, length); }
};
