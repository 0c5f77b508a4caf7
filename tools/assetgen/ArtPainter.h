#pragma once

#include <map>
#include <string>

#include "tools/assetgen/ArtRecipe.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/PixelFont.h"

namespace assetgen {

// Runs the drawing steps of one picture's rectangles. Copies and mirrors of other rectangles are
// painted after their source, whatever the order of the files.
class ArtPainter {
public:
    // A Japanese painter draws the Japanese form of every text that has one.
    ArtPainter(const Palette& palette, const PixelFont& font, bool japanese = false)
        : palette_(palette), font_(font), japanese_(japanese) {}

    // Paints the picture; reports a rect that stays fully transparent or copies in a cycle.
    bool Paint(const ArtCanvas& recipe, Canvas& out, Diagnostics& diag);

private:
    bool PaintRect(const ArtCanvas& recipe, size_t index, Canvas& out, Diagnostics& diag);
    bool RunOp(const ArtCanvas& recipe, const ArtRect& r, const ArtOp& op, Canvas& out, Diagnostics& diag);
    int Arg(const ArtOp& op, size_t k) const;
    Rgba Colour(const ArtOp& op, size_t k) const;

    const Palette& palette_;
    const PixelFont& font_;
    bool japanese_ = false;
    std::map<size_t, int> state_; // 1 painting, 2 done
};

} // namespace assetgen
