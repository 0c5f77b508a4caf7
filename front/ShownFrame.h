#pragma once
// The pixels a window last showed, and which of a new frame's differ from them. A frame that moves one
// sprite then uploads that sprite's rectangle instead of the whole screen.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace front {

class ShownFrame {
public:
    // Keeps `frame`'s pixels as the ones shown and returns the smallest rectangle holding every pixel
    // that differs from the last frame kept: empty (w == 0) when none does, the whole frame when none
    // was kept or its size or pixel size changed.
    SDL_Rect take(const SDL_Surface& frame);
    // The next take returns the whole frame (what was shown is lost, as with a new texture).
    void forget() { width_ = height_ = 0; }

private:
    std::vector<uint8_t> pixels_; // rows packed
    int width_ = 0, height_ = 0, pixelBytes_ = 0;
};

} // namespace front
