#pragma once
// The game's own pictures are 8-bit RGBA or RGB, not interlaced: those are decoded here in one pass
// (libdeflate inflates the whole picture at once, several times faster than zlib's stream), every other
// layout is left to libpng.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class QuickDecode { Decoded, NotHandled, Broken };

// Decodes a PNG held in memory to RGBA bytes (top row first). NotHandled when the layout is one this
// decoder leaves to libpng; Broken, with a line in error, when the file is damaged: a chunk's CRC, the
// inflated data's checksum or length, a filter, or a missing end.
QuickDecode DecodePngQuickly(const std::vector<uint8_t>& file, int maxSide, std::vector<uint8_t>& out,
                             int& wide, int& high, std::string& error);

} // namespace eng
