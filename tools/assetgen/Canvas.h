#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Palette.h"

namespace assetgen {

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Intersects(const IntRect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool Contains(const IntRect& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool operator==(const IntRect&) const = default;
};

// An RGBA picture with the drawing operations the recipes use. Every operation is clipped to the
// canvas and to the current clip rectangle, so a drawing never leaks into its neighbours.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    void SetClip(const IntRect& clip) { clip_ = clip; }
    void ClearClip() { clip_ = IntRect{0, 0, width_, height_}; }

    Rgba At(int x, int y) const;
    void Put(int x, int y, Rgba c);
    void FillRect(const IntRect& r, Rgba c);
    void FrameRect(const IntRect& r, int thickness, Rgba c);
    // Two colours mixed by a 4x4 ordered dither; level 0..16 is the share of b.
    void DitherRect(const IntRect& r, Rgba a, Rgba b, int level);
    void Line(int x0, int y0, int x1, int y1, int thickness, Rgba c);
    void Disc(int cx, int cy, int radius, Rgba c);
    void Ring(int cx, int cy, int radius, int thickness, Rgba c);
    // Copies src (a region of this canvas) to the point (dx, dy); transparent source pixels are
    // skipped when overlay is true.
    void CopyRegion(const IntRect& src, int dx, int dy, bool mirrorX, bool mirrorY, bool overlay);
    void Recolor(const IntRect& r, Rgba from, Rgba to);
    // Paints every transparent pixel that touches an opaque one (4-neighbourhood) with c.
    void OutlineOpaque(const IntRect& r, Rgba c);
    bool IsFullyTransparent(const IntRect& r) const;

    static int BayerLevel(int x, int y);

private:
    bool Visible(int x, int y) const;

    int width_;
    int height_;
    IntRect clip_;
    std::vector<uint8_t> pixels_;
};

} // namespace assetgen
