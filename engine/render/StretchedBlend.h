#pragma once
// A picture stretched (nearest) and blended straight into a software target, with the pixels SDL's
// software renderer gives the same copy. SDL weighs texels by one of two rules:
// - its generic blender (any stretch inside the target, any tint): the tint multiplies the texel, its
//   alpha then weighs it over the target ("over", in whole-number steps of 1/255);
// - its blit (an untinted picture at its own size, or an untinted stretch cut by the target's
//   edges, which SDL stretches into a scratch first): source and target weighed by alpha and 255 - alpha
//   in steps of 1/256, each product cut down on its own; opaque texels copied, see-through ones skipped.
// SDL's generic scaled blender converts and tests every pixel through its flags; here a solid source
// (one texel, the full-screen dimmers) costs one multiply a channel, and opaque or see-through rows a
// copy or nothing.
#include "engine/core/Geometry.h"
#include "engine/render/StretchedCopy.h"
#include <SDL.h>
#include <cstdint>
#include <vector>

namespace eng {

class Texture2D;

enum class BlendRule { Generic, Blit };

class StretchedBlend {
public:
    // Blends the part of `texture` stretched over the spans that falls inside `target` (kDeviceFormat).
    // The blit rule takes no tint. `sourceOpaque`: every texel of the spans' source is opaque.
    void draw(SDL_Surface& target, const Texture2D& texture, const StretchSpan& x, const StretchSpan& y,
              const Color4B& tint, BlendRule rule = BlendRule::Generic, bool sourceOpaque = false);

private:
    std::vector<int> columns_;  // each visible destination column's texel in the run
    std::vector<uint32_t> run_; // the source row's texels the visible columns sample, tinted
    std::vector<uint32_t> row_; // the texels of one source row along the visible columns, tinted
};

} // namespace eng
