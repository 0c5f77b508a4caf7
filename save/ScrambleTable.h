#pragma once
// The key bytes of the save file: entry keyCode is XORed into every byte of every stored value.
// Changing the table makes every existing save unreadable.
#include <array>
#include <cstdint>

constexpr std::array<uint8_t, 256> MakeSaveScrambleTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(1 + ((i * 89 + 61) % 255));
    return table;
}

inline constexpr std::array<uint8_t, 256> kSaveScrambleTable = MakeSaveScrambleTable();
