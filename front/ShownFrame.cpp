#include "front/ShownFrame.h"

#include <algorithm>
#include <cstring>

namespace front {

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
    while (top < frame.h && std::memcmp(row(top), kept(top), rowBytes) == 0) ++top;
    if (top == frame.h) return {0, 0, 0, 0};
    int bottom = frame.h - 1;
    while (bottom > top && std::memcmp(row(bottom), kept(bottom), rowBytes) == 0) --bottom;
    // Byte bounds of the change over the rows between: each row needs searching only outside them.
    size_t left = rowBytes, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* now = row(y);
        const uint8_t* before = kept(y);
        size_t i = 0;
        while (i < left && now[i] == before[i]) ++i;
        left = std::min(left, i);
        // Every byte of this row that differs lies at or right of `left`.
        size_t j = rowBytes;
        while (j > right && j > left && now[j - 1] == before[j - 1]) --j;
        right = std::max(right, j);
        std::memcpy(kept(y), now, rowBytes);
    }
    const int x0 = int(left) / bpp, x1 = int(right + size_t(bpp) - 1) / bpp;
    return {x0, top, x1 - x0, bottom - top + 1};
}

} // namespace front
