#include "engine/render/PngQuickDecoder.h"

#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace eng {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool isChunk(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter in place: row holds the filtered bytes, prev the row above (null for the
// first row, which filters against zeros). bpp bytes a pixel.
bool unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t bytes, size_t bpp) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < bytes; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (prev)
            for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
            row[i] = uint8_t(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0, up = prev ? prev[i] : 0;
            const int upLeft = (prev && i >= bpp) ? prev[i - bpp] : 0;
            row[i] = uint8_t(row[i] + paeth(left, up, upLeft));
        }
        return true;
    default:
        return false;
    }
}

} // namespace

QuickDecode DecodePngQuickly(const std::vector<uint8_t>& file, int maxSide, std::vector<uint8_t>& out,
                             int& wide, int& high, std::string& error) {
    const uint8_t* data = file.data();
    const size_t size = file.size();
    // The signature, then IHDR first.
    if (size < 8 + 25 || be32(data + 8) != 13 || !isChunk(data + 12, "IHDR")) return QuickDecode::NotHandled;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    const uint8_t depth = data[24], colour = data[25], compression = data[26], filtering = data[27],
                  interlace = data[28];
    if (depth != 8 || (colour != 6 && colour != 2) || compression != 0 || filtering != 0 || interlace != 0)
        return QuickDecode::NotHandled;
    if (w == 0 || h == 0 || w > uint32_t(maxSide) || h > uint32_t(maxSide)) return QuickDecode::NotHandled;
    const size_t bpp = colour == 6 ? 4 : 3;

    // Walk the chunks: every CRC checked, the picture data gathered, IEND required.
    std::vector<uint8_t> gathered;
    const uint8_t* single = nullptr;
    size_t singleSize = 0, idatChunks = 0;
    bool ended = false;
    for (size_t at = 8; at < size && !ended;) {
        if (size - at < 12) break;
        const uint32_t length = be32(data + at);
        if (length > size - at - 12) break;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != be32(body + length)) {
            error = "a chunk whose CRC does not hold";
            return QuickDecode::Broken;
        }
        if (isChunk(type, "IDAT")) {
            if (idatChunks == 0) {
                single = body;
                singleSize = length;
            } else {
                if (idatChunks == 1) gathered.assign(single, single + singleSize);
                gathered.insert(gathered.end(), body, body + length);
            }
            ++idatChunks;
        } else if (isChunk(type, "IEND")) {
            ended = true;
        } else if (isChunk(type, "tRNS") || isChunk(type, "PLTE")) {
            return QuickDecode::NotHandled; // a transparent colour: libpng widens it
        } else if (!(type[0] & 0x20) && !isChunk(type, "IHDR")) {
            return QuickDecode::NotHandled; // a critical chunk we do not know: libpng says what it is
        }
        at += size_t(length) + 12;
    }
    if (!ended || idatChunks == 0) {
        error = "a PNG cut short";
        return QuickDecode::Broken;
    }
    const uint8_t* compressed = idatChunks == 1 ? single : gathered.data();
    const size_t compressedSize = idatChunks == 1 ? singleSize : gathered.size();

    const size_t rowBytes = size_t(w) * bpp;
    const size_t stride = rowBytes + 1;
    std::vector<uint8_t> inflated(stride * h);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) {
        error = "out of memory";
        return QuickDecode::Broken;
    }
    // Exactly the picture's bytes, its zlib checksum checked.
    if (libdeflate_zlib_decompress(decompressor.get(), compressed, compressedSize, inflated.data(),
                                   inflated.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        error = "picture data that does not inflate to the picture";
        return QuickDecode::Broken;
    }

    out.resize(size_t(w) * size_t(h) * 4);
    std::vector<uint8_t> rgb(bpp == 3 ? rowBytes * 2 : 0); // this row and the one above, for RGB
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = inflated.data() + size_t(y) * stride;
        uint8_t* row;
        const uint8_t* prev;
        if (bpp == 4) {
            row = out.data() + size_t(y) * rowBytes;
            prev = y ? row - rowBytes : nullptr;
        } else {
            row = rgb.data() + (y & 1) * rowBytes;
            prev = y ? rgb.data() + ((y + 1) & 1) * rowBytes : nullptr;
        }
        std::memcpy(row, src + 1, rowBytes);
        if (!unfilter(src[0], row, prev, rowBytes, bpp)) {
            error = "an unknown row filter";
            return QuickDecode::Broken;
        }
        if (bpp == 3) {
            uint8_t* dst = out.data() + size_t(y) * size_t(w) * 4;
            for (uint32_t x = 0; x < w; ++x) {
                dst[x * 4] = row[x * 3];
                dst[x * 4 + 1] = row[x * 3 + 1];
                dst[x * 4 + 2] = row[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
        }
    }
    wide = int(w);
    high = int(h);
    return QuickDecode::Decoded;
}

} // namespace eng
