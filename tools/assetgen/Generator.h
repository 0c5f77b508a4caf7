#pragma once

#include <string>

#include "tools/assetgen/Diagnostics.h"

namespace assetgen {

// Builds every asset from the recipe folder:
//   palette.txt                 the one palette
//   font/*.txt                  the pixel font (dot_font.fnt and its page)
//   art/**/*.txt                pictures and atlases; files naming the same canvas are merged
//   sound/*.txt                 effects and music (NAME.ogg)
//   strings/*.txt               localized texts, checked and copied to strings/
// and writes atlas_rects.txt, one "file x y w h name" line per rectangle. Given a header folder, it
// also writes there the code's names of the rectangles (ArtRects.h) and the sounds (Sounds.h),
// rewriting a header only when its text changes so that a recipe edit rebuilds only what it must.
class Generator {
public:
    bool Run(const std::string& recipeDir, const std::string& outDir, Diagnostics& diag,
             const std::string& headerDir = {});
};

} // namespace assetgen
