#include "front/ShownFrame.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace front {
namespace {

// Whether two rows hold the same bytes. WebAssembly's C library compares a byte at a time; here 64
// bytes a step (SSE2, or WebAssembly SIMD through its SSE2 header), which an unchanged screen pays
// for every frame.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; i + 64 <= n; i += 64) {
        const __m128i d0 = _mm_xor_si128(load(a + i), load(b + i));
        const __m128i d1 = _mm_xor_si128(load(a + i + 16), load(b + i + 16));
        const __m128i d2 = _mm_xor_si128(load(a + i + 32), load(b + i + 32));
        const __m128i d3 = _mm_xor_si128(load(a + i + 48), load(b + i + 48));
        const __m128i any = _mm_or_si128(_mm_or_si128(d0, d1), _mm_or_si128(d2, d3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return false;
    }
#endif
    return std::memcmp(a + i, b + i, n - i) == 0;
}

// Widens [left, right), in units of Unit, to hold every unit where the rows differ: only the units
// outside the bounds need comparing.
template <typename Unit>
void WidenChange(const uint8_t* now, const uint8_t* before, size_t units, size_t& left, size_t& right) {
    auto at = [](const uint8_t* p, size_t i) {
        Unit u;
        std::memcpy(&u, p + i * sizeof(Unit), sizeof u);
        return u;
    };
    size_t i = 0;
    while (i < left && at(now, i) == at(before, i)) ++i;
    left = std::min(left, i);
    // Every unit of this row that differs lies at or right of `left`.
    size_t j = units;
    while (j > right && j > left && at(now, j - 1) == at(before, j - 1)) --j;
    right = std::max(right, j);
}

} // namespace

SDL_Rect ShownFrame::take(const SDL_Surface& frame) {
    const int bpp = frame.format->BytesPerPixel;
    const size_t rowBytes = size_t(frame.w) * size_t(bpp);
    const auto* source = static_cast<const uint8_t*>(frame.pixels);
    auto row = [&](int y) { return source + size_t(y) * size_t(frame.pitch); };
    auto kept = [&](int y) { return pixels_.data() + size_t(y) * rowBytes; };
    if (width_ != frame.w || height_ != frame.h || pixelBytes_ != bpp) {
        width_ = frame.w;
        height_ = frame.h;
        pixelBytes_ = bpp;
        pixels_.resize(rowBytes * size_t(frame.h));
        for (int y = 0; y < frame.h; ++y) std::memcpy(kept(y), row(y), rowBytes);
        return {0, 0, frame.w, frame.h};
    }
    int top = 0;
    while (top < frame.h && SameBytes(row(top), kept(top), rowBytes)) ++top;
    if (top == frame.h) return {0, 0, 0, 0};
    int bottom = frame.h - 1;
    while (bottom > top && SameBytes(row(bottom), kept(bottom), rowBytes)) --bottom;
    // The change's bounds across the rows between, in 32-bit words where rows hold whole words.
    const size_t unit = rowBytes % 4 == 0 ? 4 : 1;
    size_t left = rowBytes / unit, right = 0;
    for (int y = top; y <= bottom; ++y) {
        if (unit == 4)
            WidenChange<uint32_t>(row(y), kept(y), rowBytes / 4, left, right);
        else
            WidenChange<uint8_t>(row(y), kept(y), rowBytes, left, right);
    }
    if (size_t(frame.pitch) == rowBytes) {
        std::memcpy(kept(top), row(top), rowBytes * size_t(bottom - top + 1));
    } else {
        for (int y = top; y <= bottom; ++y) std::memcpy(kept(y), row(y), rowBytes);
    }
    const int x0 = int(left * unit) / bpp, x1 = int(right * unit + size_t(bpp) - 1) / bpp;
    return {x0, top, x1 - x0, bottom - top + 1};
}

} // namespace front
