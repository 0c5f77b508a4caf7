/*
 * Reads the icon recipe and builds square icons from a region of a painted picture. Parse fills
 * the struct and checks sizes and colour; the two Make functions then each paint a backdrop,
 * choose a whole scale factor and leave the centred drawing to PutArt. They differ in the
 * backdrop's shape and in how much room the art may take.
 */
#include "tools/assetgen/IconRecipe.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
// The error text in Parse spells out this limit, so the two must change together.
constexpr int kLargestIcon = 1024;

// Centres the scaled art; an odd leftover pixel falls to the right or bottom. Art larger than the
// icon gets a negative offset and is clipped by the canvas.
void PutArt(Canvas& icon, const Canvas& source, const IntRect& art, int scale) {
    const int ox = (icon.Width() - art.w * scale) / 2;
    const int oy = (icon.Height() - art.h * scale) / 2;
    for (int y = 0; y < art.h; ++y)
        for (int x = 0; x < art.w; ++x) {
            Rgba c = source.At(art.x + x, art.y + y);
            // Skipped so that the backdrop shows through.
            if (c.a == 0) continue;
            icon.FillRect(IntRect{ox + x * scale, oy + y * scale, scale, scale}, c);
        }
}
} // namespace

// Reads on after a bad line to report them all. A repeated from or backdrop replaces the earlier
// one, while sizes add up.
bool IconRecipe::Parse(const RecipeLines& lines, const Palette& palette, Diagnostics& diag) {
    recipeName = lines.Name();
    bool ok = true;
    auto fail = [&](int line, const std::string& message) {
        diag.Error(recipeName, line, message);
        ok = false;
    };
    for (const RecipeLine& line : lines.Lines()) {
        const auto& t = line.tokens;
        if (t.empty()) continue;
        if (t[0] == "from" && t.size() == 3) {
            file = Unquoted(t[1]);
            rect = Unquoted(t[2]);
            fromLine = line.number;
        } else if (t[0] == "backdrop" && t.size() == 2 && t[1].size() == 1) {
            if (!palette.Has(t[1][0]))
                fail(line.number, "backdrop colour '" + t[1] + "' is not in the palette");
            // Stored even when unknown, so the final check does not also call it missing.
            backdrop = t[1][0];
        } else if ((t[0] == "sizes" || t[0] == "web" || t[0] == "maskable") && t.size() >= 2) {
            std::vector<int>& into = t[0] == "sizes" ? sizes : t[0] == "web" ? webSizes : maskableSizes;
            for (size_t i = 1; i < t.size(); ++i) {
                int size = 0;
                if (!ParseInt(t[i], &size) || size < 16 || size > kLargestIcon)
                    fail(line.number, "icon size '" + t[i] + "' is not a whole number from 16 to 1024");
                else
                    into.push_back(size);
            }
        } else {
            fail(line.number,
                 "expected 'from FILE RECT', 'backdrop C', 'sizes N...', 'web N...' or 'maskable N...'");
        }
    }
    if (file.empty() || sizes.empty() || backdrop == 0) fail(0, "an icon needs from, backdrop and sizes");
    return ok;
}

Canvas MakeIcon(const Canvas& source, const IntRect& art, Rgba backdrop, int size) {
    Canvas icon(size, size);
    // A rounded square: the corners cut by an eighth of the side, like the launcher icons beside it.
    const int cut = std::max(1, size / 8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance past the straight part of each edge, zero within it. For size 32 the
            // cut is 4: pixel (1, 1) gives 9 + 9 = 18, above 16, and stays unpainted, while (1, 2)
            // gives 13 and is filled.
            int dx = std::max({0, cut - x, x - (size - 1 - cut)});
            int dy = std::max({0, cut - y, y - (size - 1 - cut)});
            if (dx * dx + dy * dy <= cut * cut) icon.Put(x, y, backdrop);
        }
    // The art fills about seven eighths of the side, scaled by a whole factor.
    const int room = size - 2 * std::max(1, size / 16);
    // For size 32 the room is 28, so art of 10 x 8 gets the smaller of 2 and 3 and becomes 20 x
    // 16. The scale never drops below 1.
    PutArt(icon, source, art, std::max(1, std::min(room / std::max(1, art.w), room / std::max(1, art.h))));
    return icon;
}

Canvas MakeMaskableIcon(const Canvas& source, const IntRect& art, Rgba backdrop, int size) {
    Canvas icon(size, size);
    icon.FillRect(IntRect{0, 0, size, size}, backdrop);
    // The art's corners on the safe circle at most: its diagonal within 80 % of the side.
    const double diagonal = std::sqrt(double(art.w) * art.w + double(art.h) * art.h);
    // For size 192 and art of 24 x 32 the diagonal is 40, so 153.6 / 40 = 3.84 is cut to 3.
    // Rounding up would push the corners past the circle.
    PutArt(icon, source, art, std::max(1, int(0.8 * size / std::max(1.0, diagonal))));
    return icon;
}

} // namespace assetgen
