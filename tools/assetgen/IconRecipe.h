#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

// The desktop program's icon, made from a rectangle of the game's own art:
//   from FILE RECT       the picture and the named rectangle to show
//   backdrop C           palette colour of the rounded square behind it
//   sizes N...           square sizes in pixels, one PNG each (NxN.png)
//   web N...             the web page's icons, the same look (web-N.png)
//   maskable N...        the web page's maskable icons (web-maskable-N.png): the backdrop to the edges
//                        and the art inside the middle circle a launcher's mask always keeps
// Each size shows the art scaled by the largest whole factor that leaves a margin, centred, so the
// pixels stay crisp.
struct IconRecipe {
    std::string file;
    std::string rect;
    char backdrop = 0;
    std::vector<int> sizes;
    std::vector<int> webSizes;
    std::vector<int> maskableSizes;
    std::string recipeName;
    int fromLine = 0;

    bool Parse(const RecipeLines& lines, const Palette& palette, Diagnostics& diag);
};

// One icon of `size` pixels from the region `art` of the painted picture `source`.
Canvas MakeIcon(const Canvas& source, const IntRect& art, Rgba backdrop, int size);
// The maskable form: a full square of backdrop, the art by a whole factor within the circle of 40 % of
// the side around the middle.
Canvas MakeMaskableIcon(const Canvas& source, const IntRect& art, Rgba backdrop, int size);

} // namespace assetgen
