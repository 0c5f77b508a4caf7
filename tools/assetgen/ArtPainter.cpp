/*
 * Draws one parsed picture onto a pixel canvas by running the steps of its rectangles. Paint
 * starts with an empty visit map and hands each rectangle to PaintRect, which first recurses into
 * the rectangles this one draws from, then clips the canvas to its own area and passes its steps
 * to RunOp in recipe order. The shared visit map keeps a rectangle from being painted twice and
 * exposes a cycle. RunOp turns unit coordinates into pixels and relies on the argument counts and
 * kinds that ArtBook::CheckOp has verified, so a recipe has to be parsed and checked before it is
 * painted.
 */
#include "tools/assetgen/ArtPainter.h"

#include <cstdio>
#include <cstdlib>

#include "tools/assetgen/Utf8.h"

namespace assetgen {

namespace {

// Pads to at least four digits: 0x41 gives "0041", while 0x1F600 keeps its five.
std::string Hex(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", cp);
    return buf;
}

} // namespace

// The parse result is ignored because CheckOp has already required an integer at this position.
int ArtPainter::Arg(const ArtOp& op, size_t k) const {
    int v = 0;
    ParseInt(op.args[k], &v);
    return v;
}

Rgba ArtPainter::Colour(const ArtOp& op, size_t k) const {
    return palette_.Get(op.args[k][0]);
}

bool ArtPainter::Paint(const ArtCanvas& recipe, Canvas& out, Diagnostics& diag) {
    state_.clear();
    bool ok = true;
    for (size_t i = 0; i < recipe.rects.size(); ++i)
        if (!PaintRect(recipe, i, out, diag)) ok = false;
    out.ClearClip();
    // Runs after the whole picture is painted, because a view gets its pixels from the drawn rect
    // around it.
    for (const auto& r : recipe.rects)
        if (out.IsFullyTransparent(r.rect)) {
            diag.Error(r.file, r.line, "rect '" + r.name + "' of " + recipe.file + " is fully transparent");
            ok = false;
        }
    return ok;
}

bool ArtPainter::PaintRect(const ArtCanvas& recipe, size_t index, Canvas& out, Diagnostics& diag) {
    // A rectangle met for the first time gets 0 from the map, meaning not visited yet.
    int& s = state_[index];
    // A rect that failed is marked done too, so its errors are reported once; the failure reaches
    // Paint through the first call.
    if (s == 2) return true;
    const ArtRect& r = recipe.rects[index];
    if (s == 1) {
        diag.Error(r.file, r.line, "rect '" + r.name + "' copies itself through a cycle");
        return false;
    }
    s = 1;
    bool ok = true;
    if (r.view) {
        // A view is painted by the drawn rect that holds it.
        for (size_t i = 0; i < recipe.rects.size(); ++i)
            if (!recipe.rects[i].view && recipe.rects[i].rect.Contains(r.rect))
                ok = PaintRect(recipe, i, out, diag) && ok;
    } else {
        // Sources are painted before any step of this rect runs, even when the copying step comes
        // last. A rect naming itself meets its own state 1 and is reported as a cycle.
        for (const auto& op : r.ops) {
            if (op.verb != "mirror" && op.verb != "flip" && op.verb != "copy") continue;
            for (size_t i = 0; i < recipe.rects.size(); ++i)
                if (recipe.rects[i].name == op.args[0]) ok = PaintRect(recipe, i, out, diag) && ok;
        }
        for (const auto& op : r.ops) {
            // Set only after the sources are finished, since painting a drawn rect ends by
            // clearing the clip.
            out.SetClip(r.rect);
            if (!RunOp(recipe, r, op, out, diag)) ok = false;
        }
        out.ClearClip();
    }
    state_[index] = 2;
    return ok;
}

bool ArtPainter::RunOp(const ArtCanvas& recipe, const ArtRect& r, const ArtOp& op, Canvas& out,
                       Diagnostics& diag) {
    const int u = r.unit;
    const int ox = r.rect.x, oy = r.rect.y;
    // Reads four arguments from k on, in units relative to the rect: with unit 2 and the rect at x
    // 10, an x of 3 becomes pixel 16.
    auto area = [&](size_t k) {
        return IntRect{ox + Arg(op, k) * u, oy + Arg(op, k + 1) * u, Arg(op, k + 2) * u, Arg(op, k + 3) * u};
    };
    const std::string& v = op.verb;
    if (v == "fill") {
        out.FillRect(r.rect, Colour(op, 0));
    } else if (v == "box") {
        out.FillRect(area(0), Colour(op, 4));
    } else if (v == "frame") {
        out.FrameRect(area(0), u, Colour(op, 4));
    } else if (v == "rbox" || v == "rframe") {
        IntRect a = area(0);
        Rgba c = Colour(op, 4);
        // Two crossing bars leave out one unit cell at each corner: a 5x4 box is filled as 3x4
        // plus 5x2.
        if (v == "rbox") {
            out.FillRect({a.x + u, a.y, a.w - 2 * u, a.h}, c);
            out.FillRect({a.x, a.y + u, a.w, a.h - 2 * u}, c);
        } else {
            out.FillRect({a.x + u, a.y, a.w - 2 * u, u}, c);
            out.FillRect({a.x + u, a.y + a.h - u, a.w - 2 * u, u}, c);
            out.FillRect({a.x, a.y + u, u, a.h - 2 * u}, c);
            out.FillRect({a.x + a.w - u, a.y + u, u, a.h - 2 * u}, c);
        }
    } else if (v == "dither" || v == "vgrad" || v == "hgrad") {
        IntRect a = area(0);
        Rgba c1 = Colour(op, 4), c2 = Colour(op, 5);
        int cols = a.w / u, rows = a.h / u;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                int level = 8;
                // Rounded share of the second colour in sixteenths. Four rows get levels 0, 4, 8
                // and 12, so the last row stops short of 16; a single row gets the even mix of 8.
                if (v == "vgrad") level = rows > 1 ? (y * 16 + rows / 2) / rows : 8;
                if (v == "hgrad") level = cols > 1 ? (x * 16 + cols / 2) / cols : 8;
                // The pattern is indexed from the area's own corner, so moving the area moves its
                // dither along.
                bool second = Canvas::BayerLevel(x, y) < level;
                out.FillRect({a.x + x * u, a.y + y * u, u, u}, second ? c2 : c1);
            }
    } else if (v == "line") {
        // Drawn in units: a unit-sized pen walking the unit grid.
        int x0 = Arg(op, 0), y0 = Arg(op, 1), x1 = Arg(op, 2), y1 = Arg(op, 3);
        int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        // Bresenham's error term, valid for all directions because dx is kept positive and dy
        // negative. From (0,0) to (2,1) it starts at 1 and the pen visits (0,0), (1,1) and (2,1).
        int err = dx + dy;
        for (;;) {
            out.FillRect({ox + x0 * u, oy + y0 * u, u, u}, Colour(op, 4));
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    } else if (v == "disc" || v == "ring") {
        int cx = Arg(op, 0), cy = Arg(op, 1), rad = Arg(op, 2);
        for (int y = -rad; y <= rad; ++y)
            for (int x = -rad; x <= rad; ++x) {
                int d = x * x + y * y;
                // Adding rad approximates a radius half a unit larger, which rounds the edge. For
                // radius 2 the limit is 6, so (2,1) at 5 is in and (2,2) at 8 is out.
                bool in = d <= rad * rad + rad;
                // Removes the disc one unit smaller. Radius 2 drops distances up to 2, leaving the
                // middle 3x3 cells untouched; radius 0 draws nothing.
                if (v == "ring") in = in && d > (rad - 1) * (rad - 1) + (rad - 1);
                if (in) out.FillRect({ox + (cx + x) * u, oy + (cy + y) * u, u, u}, Colour(op, 3));
            }
    } else if (v == "px") {
        out.FillRect({ox + Arg(op, 0) * u, oy + Arg(op, 1) * u, u, u}, Colour(op, 2));
    } else if (v == "grid") {
        int gx = Arg(op, 0), gy = Arg(op, 1);
        for (size_t row = 0; row < op.rows.size(); ++row)
            for (size_t col = 0; col < op.rows[row].size(); ++col) {
                char c = op.rows[row][col];
                if (c == '.') continue;
                out.FillRect(
                    {ox + (gx + static_cast<int>(col)) * u, oy + (gy + static_cast<int>(row)) * u, u, u},
                    palette_.Get(c));
            }
    } else if (IsTextVerb(v)) {
        bool centred = v[0] == 'c';
        bool big = v.find("big") != std::string::npos;
        // Centred verbs have no x argument, so y, colour and scale all sit one place earlier.
        size_t k = centred ? 0 : 1;
        int x = centred ? 0 : Arg(op, 0);
        int y = Arg(op, k);
        Rgba c = Colour(op, k + 1);
        int scale = big ? Arg(op, k + 2) : 1;
        const std::string text = TextOf(op, japanese_);
        if (scale < 1) scale = 1;
        // Every character is tested before drawing, so a missing one leaves no half-drawn text.
        for (uint32_t cp : DecodeUtf8(text))
            if (!font_.Has(cp)) {
                diag.Error(r.file, op.line, "text uses a character the pixel font lacks (U+" + Hex(cp) + ")");
                return false;
            }
        int px = u * scale;
        int w = font_.TextWidth(text) * px;
        int left = centred ? ox + (r.rect.w - w) / 2 : ox + x * u;
        // A Japanese text cut by its rect's edge reads as a different word: refuse it.
        const bool japaneseForm = japanese_ && text != TextOf(op, false);
        if (japaneseForm && (left < ox || left + w > ox + r.rect.w)) {
            diag.Error(r.file, op.line, "text \"" + text + "\" is wider than rect '" + r.name + "'");
            return false;
        }
        font_.DrawText(out, left, oy + y * u, text, c, px);
    } else if (v == "mirror" || v == "flip" || v == "copy") {
        const ArtRect* src = nullptr;
        for (const auto& s : recipe.rects)
            if (s.name == op.args[0]) src = &s;
        if (!src) return false;
        // Mirror and flip take no offset and cover the whole rect, so source and target must match
        // in size; copy may differ.
        if (v != "copy" && (src->rect.w != r.rect.w || src->rect.h != r.rect.h)) {
            diag.Error(r.file, op.line, v + " of '" + src->name + "' needs the same size");
            return false;
        }
        int dx = v == "copy" ? Arg(op, 1) * u : 0, dy = v == "copy" ? Arg(op, 2) * u : 0;
        out.CopyRegion(src->rect, ox + dx, oy + dy, v == "mirror", v == "flip", true);
    } else if (v == "recolor") {
        out.Recolor(r.rect, Colour(op, 0), Colour(op, 1));
    } else if (v == "outline") {
        // Outline in units: mark transparent unit cells next to opaque ones.
        Rgba c = Colour(op, 0);
        int cols = r.rect.w / u, rows = r.rect.h / u;
        // Tests just the top left pixel of a cell, and treats cells beyond the rect as
        // transparent.
        auto solid = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < cols && y < rows && out.At(ox + x * u, oy + y * u).a != 0;
        };
        // Collected first and painted afterwards; painting during the scan would make new outline
        // cells count as solid and spread the outline further.
        std::vector<std::pair<int, int>> marks;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (!solid(x, y) &&
                    (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
                    marks.emplace_back(x, y);
        for (auto [x, y] : marks) out.FillRect({ox + x * u, oy + y * u, u, u}, c);
    }
    // A verb without a branch above also ends here and draws nothing, so a new row in kOps needs
    // its branch in RunOp.
    return true;
}

} // namespace assetgen
