#include "engine/render/PngQuickDecoder.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

#if defined(__SSE2__)
// RGBA rows filtered against the pixel on the left: a pixel at a time, its four channels in the 16-bit
// lanes of one register (the left pixel, the one above and the one above-left, as the filters define).
__m128i load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

void store4(uint8_t* p, __m128i lanes) {
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    std::memcpy(p, &v, 4);
}

__m128i abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

void unfilterRgba(uint8_t filter, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t bytes) {
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128(), upLeft = _mm_setzero_si128();
    for (size_t i = 0; i < bytes; i += 4) {
        const __m128i x = load4(src + i);
        const __m128i up = prev ? load4(prev + i) : _mm_setzero_si128();
        __m128i predicted;
        if (filter == 1) {
            predicted = left;
        } else if (filter == 3) {
            predicted = _mm_srli_epi16(_mm_add_epi16(left, up), 1);
        } else {
            // The neighbour nearest to left + up - upLeft; ties go to left, then up.
            const __m128i toUp = _mm_sub_epi16(up, upLeft), toLeft = _mm_sub_epi16(left, upLeft);
            const __m128i pa = abs16(toUp), pb = abs16(toLeft), pc = abs16(_mm_add_epi16(toUp, toLeft));
            const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            const __m128i takeUp = _mm_cmpeq_epi16(pb, smallest), takeLeft = _mm_cmpeq_epi16(pa, smallest);
            predicted = _mm_or_si128(_mm_and_si128(takeUp, up), _mm_andnot_si128(takeUp, upLeft));
            predicted = _mm_or_si128(_mm_and_si128(takeLeft, left), _mm_andnot_si128(takeLeft, predicted));
        }
        left = _mm_and_si128(_mm_add_epi16(x, predicted), low);
        store4(dst + i, left);
        upLeft = up;
    }
}
#endif

// Undoes one row's filter: src holds the filtered bytes, dst receives the row, prev is the row above
// (null for the first row, which filters against zeros); bpp bytes a pixel. src may lie in the same
// buffer a little after dst (the picture is unfiltered where it was inflated): every byte is read before
// the byte at its place is written, as the row is walked forwards.
bool unfilter(uint8_t filter, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t bytes,
              size_t bpp) {
#if defined(__SSE2__)
    if (bpp == 4 && (filter == 1 || filter == 3 || filter == 4)) {
        unfilterRgba(filter, dst, src, prev, bytes);
        return true;
    }
#endif
    switch (filter) {
    case 0:
        std::memmove(dst, src, bytes);
        return true;
    case 1:
        for (size_t i = 0; i < bytes; ++i) dst[i] = uint8_t(src[i] + (i >= bpp ? dst[i - bpp] : 0));
        return true;
    case 2: {
        if (!prev) {
            std::memmove(dst, src, bytes);
            return true;
        }
        // In blocks: a block is read whole before it is written, so the compiler may use vectors.
        constexpr size_t kBlock = 32;
        size_t i = 0;
        for (; i + kBlock <= bytes; i += kBlock) {
            uint8_t block[kBlock];
            std::memcpy(block, src + i, kBlock);
            for (size_t k = 0; k < kBlock; ++k) block[k] = uint8_t(block[k] + prev[i + k]);
            std::memcpy(dst + i, block, kBlock);
        }
        for (; i < bytes; ++i) dst[i] = uint8_t(src[i] + prev[i]);
        return true;
    }
    case 3:
        for (size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? dst[i - bpp] : 0, up = prev ? prev[i] : 0;
            dst[i] = uint8_t(src[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? dst[i - bpp] : 0, up = prev ? prev[i] : 0;
            const int upLeft = (prev && i >= bpp) ? prev[i - bpp] : 0;
            dst[i] = uint8_t(src[i] + paeth(left, up, upLeft));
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
    const size_t stride = rowBytes + 1; // a filter byte before every row
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) {
        error = "out of memory";
        return QuickDecode::Broken;
    }
    // RGBA is inflated into the picture's own buffer and unfiltered there, row after row, each moving
    // up by its filter bytes; RGB is widened, from a buffer of its own.
    std::vector<uint8_t> inflatedRgb;
    std::vector<uint8_t>& inflated = bpp == 4 ? out : inflatedRgb;
    inflated.resize(stride * h);
    // Exactly the picture's bytes, its zlib checksum checked.
    if (libdeflate_zlib_decompress(decompressor.get(), compressed, compressedSize, inflated.data(),
                                   inflated.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        error = "picture data that does not inflate to the picture";
        return QuickDecode::Broken;
    }
    if (bpp == 3) out.resize(size_t(w) * size_t(h) * 4);
    std::vector<uint8_t> rgb(bpp == 3 ? rowBytes * 2 : 0); // this row and the one above
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = inflated.data() + size_t(y) * stride;
        const uint8_t filter = src[0];
        uint8_t* row;
        const uint8_t* prev;
        if (bpp == 4) {
            row = out.data() + size_t(y) * rowBytes;
            prev = y ? row - rowBytes : nullptr;
        } else {
            row = rgb.data() + (y & 1) * rowBytes;
            prev = y ? rgb.data() + ((y + 1) & 1) * rowBytes : nullptr;
        }
        if (!unfilter(filter, row, src + 1, prev, rowBytes, bpp)) {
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
    out.resize(size_t(w) * size_t(h) * 4); // RGBA: the filter bytes' room at the end goes
    wide = int(w);
    high = int(h);
    return QuickDecode::Decoded;
}

} // namespace eng
