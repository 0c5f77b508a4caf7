#pragma once
// Scrambles a frame body with one entry of a table both ends share. Applying it twice restores the body.
#include <cstddef>
#include <cstdint>

class CEncryptDataUtil {
public:
    static uint8_t TableEntry(uint8_t index);
    size_t EncryptData(uint8_t index, void* buffer, size_t length) const;
};
