/*
 * Samples the visible part of a stretched picture on the CPU into a streaming texture as large as
 * the target, ready to be copied without stretching. render() clips both spans to the target, asks
 * StretchSource() which texel each visible column and row shows, and writes the result through a
 * lock on that rectangle alone. The scratch stays alive between calls and belongs to the renderer
 * that made it, so drop() has to come before a call with another renderer.
 */
#include "engine/render/StretchedCopy.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {

static_assert(Renderer::kDeviceFormat == SDL_PIXELFORMAT_ARGB8888, "the scratch is filled as ARGB words");

// Steps in 16.16 fixed point, starting half a step in. With srcLen 2 and dstLen 4, inc is 32768
// and the positions 16384, 49152, 81920 and 114688 give texels 0, 0, 1, 1. Rounding inc down keeps
// the last position inside the source. dstLen must not be zero.
int StretchSource(const StretchSpan& span, int dest) {
    const uint32_t inc = (uint32_t(span.srcLen) << 16) / uint32_t(span.dstLen);
    const int i = span.mirrored ? span.dst + span.dstLen - 1 - dest : dest - span.dst;
    const uint32_t pos = inc / 2 + uint32_t(i) * inc;
    return span.src + int(pos >> 16);
}

StretchedCopy::~StretchedCopy() {
    drop();
}

void StretchedCopy::drop() {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = nullptr;
    scratchW_ = scratchH_ = 0;
}

SDL_Texture* StretchedCopy::render(SDL_Renderer* renderer, int targetW, int targetH, const Texture2D& texture,
                                   const StretchSpan& x, const StretchSpan& y, SDL_Rect& visible) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    const std::vector<uint8_t>& pixels = texture.pixels();
    // These checks come before StretchSource() divides by dstLen and before texels are read
    // without further bounds checks.
    if (x.srcLen <= 0 || y.srcLen <= 0 || x.dstLen <= 0 || y.dstLen <= 0) return nullptr;
    if (x.src < 0 || y.src < 0 || x.src + x.srcLen > tw || y.src + y.srcLen > th) return nullptr;
    if (pixels.size() < size_t(tw) * size_t(th) * 4) return nullptr;
    const int left = std::max(0, x.dst), right = std::min(targetW, x.dst + x.dstLen);
    const int top = std::max(0, y.dst), bottom = std::min(targetH, y.dst + y.dstLen);
    if (left >= right || top >= bottom) return nullptr;

    // Only the size is compared, so a run of calls for one target reuses the texture.
    if (!scratch_ || scratchW_ != targetW || scratchH_ != targetH) {
        drop();
        scratch_ = SDL_CreateTexture(renderer, Renderer::kDeviceFormat, SDL_TEXTUREACCESS_STREAMING, targetW,
                                     targetH);
        if (!scratch_) {
            Log("Renderer: cannot create the stretch scratch texture: %s", SDL_GetError());
            return nullptr;
        }
        scratchW_ = targetW;
        scratchH_ = targetH;
        SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    }
    visible = {left, top, right - left, bottom - top};
    void* locked = nullptr;
    int pitch = 0;
    // Locked memory is write-only and its old content undefined, so the loop below fills every
    // pixel of `visible`; what lies outside it must not be drawn.
    if (SDL_LockTexture(scratch_, &visible, &locked, &pitch) != 0) return nullptr;

    // The columns are the same for every row, so the division runs once a column and not once a
    // pixel.
    columns_.resize(size_t(visible.w));
    for (int i = 0; i < visible.w; ++i) columns_[size_t(i)] = StretchSource(x, left + i);
    for (int row = 0; row < visible.h; ++row) {
        const uint8_t* source = &pixels[size_t(StretchSource(y, top + row)) * size_t(tw) * 4];
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked) + size_t(row) * size_t(pitch));
        for (int i = 0; i < visible.w; ++i) {
            const uint8_t* p = source + size_t(columns_[size_t(i)]) * 4;
            // RGBA bytes to the device's ARGB words, as the texture's own upload converts them.
            out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
    }
    SDL_UnlockTexture(scratch_);
    return scratch_;
}

} // namespace eng
