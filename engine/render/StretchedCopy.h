#pragma once
// The on-screen part of a picture stretched past the edges of a software target, with the pixels SDL
// would give it. SDL's software renderer stretches a copy that reaches past the target's edge whole into
// a scratch picture of the destination's size first, so a sprite zoomed far beyond the screen costs (and
// allocates) its full zoomed size on every frame. Here only the visible pixels are sampled, with SDL's own
// nearest-neighbour rule, into one screen-sized scratch texture that is then copied unstretched: the
// same pixels at the cost of the screen.
#include <SDL.h>
#include <vector>

namespace eng {

class Texture2D;

// One axis of a stretched copy as SDL samples it: destination pixel dst + i shows source pixel
// src + ((inc / 2 + i * inc) >> 16), inc = (srcLen << 16) / dstLen; mirrored, destination pixel
// dst + dstLen - 1 - i does.
struct StretchSpan {
    int src = 0, srcLen = 0; // source pixels
    int dst = 0, dstLen = 0; // destination pixels
    bool mirrored = false;
};

// The source pixel that destination pixel `dest` of the span shows (it must lie inside the span).
int StretchSource(const StretchSpan& span, int dest);

class StretchedCopy {
public:
    StretchedCopy() = default;
    StretchedCopy(const StretchedCopy&) = delete;
    StretchedCopy& operator=(const StretchedCopy&) = delete;
    ~StretchedCopy();

    // Samples the part of `texture` stretched over (x, y) that falls inside the target of
    // targetW x targetH pixels into the scratch texture, at the same place. Returns the scratch texture
    // and the filled rectangle in `visible`; null when nothing is visible or the scratch cannot be made.
    SDL_Texture* render(SDL_Renderer* renderer, int targetW, int targetH, const Texture2D& texture,
                        const StretchSpan& x, const StretchSpan& y, SDL_Rect& visible);
    // The renderer lost its textures, or goes away.
    void drop();

private:
    SDL_Texture* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    std::vector<int> columns_; // source column of each visible destination column
};

} // namespace eng
