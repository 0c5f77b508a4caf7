/*
 * Draws shapes into a row-major RGBA byte buffer whose bytes all start at zero. Each shape ends in
 * Put, which replaces the old pixel without blending and drops whatever falls outside the picture
 * or the clip. Reads go through At, which checks the picture bounds but not the clip, so a copy
 * may take pixels from a place where drawing is currently shut off.
 */
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace assetgen {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), clip_{0, 0, width, height},
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

// The picture bounds are tested apart from the clip because SetClip stores its rectangle
// unchecked, and a clip larger than the picture would otherwise let Put index past the buffer.
bool Canvas::Visible(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && x >= clip_.x && y >= clip_.y &&
           x < clip_.x + clip_.w && y < clip_.y + clip_.h;
}

Rgba Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Canvas::Put(int x, int y, Rgba c) {
    if (!Visible(x, y)) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Canvas::FillRect(const IntRect& r, Rgba c) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) Put(x, y, c);
}

// The border grows inwards from the edges of r. The strips overlap in the corners, which does no
// harm since they share one colour.
void Canvas::FrameRect(const IntRect& r, int t, Rgba c) {
    FillRect({r.x, r.y, r.w, t}, c);
    FillRect({r.x, r.y + r.h - t, r.w, t}, c);
    FillRect({r.x, r.y, t, r.h}, c);
    FillRect({r.x + r.w - t, r.y, t, r.h}, c);
}

// Each value from 0 to 15 occurs once in the table. The double modulo keeps negative coordinates
// in range: x = -1 gives -1, then 3, then column 3.
int Canvas::BayerLevel(int x, int y) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return kBayer[((y % 4) + 4) % 4][((x % 4) + 4) % 4];
}

// The pattern is anchored to the canvas and not to r, so neighbouring dithered rectangles join
// without a seam. Level 4 gives b to the 4 cells below 4 in each 4x4 block.
void Canvas::DitherRect(const IntRect& r, Rgba a, Rgba b, int level) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) Put(x, y, BayerLevel(x, y) < level ? b : a);
}

// Bresenham's line, both ends included, stamping a t by t square whose top-left corner is the
// current point, so thickness grows right and down. From (0,0) to (3,1) err starts at 2 and the
// points are (0,0), (1,0), (2,1) and (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, int t, Rgba c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        FillRect({x0, y0, t, t}, c);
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
}

// The added radius makes the limit close to (radius + 0.5) squared, which avoids single-pixel
// tips. Radius 2 has the limit 6, so (2,1) with 5 is filled and (2,2) with 8 is not.
void Canvas::Disc(int cx, int cy, int radius, Rgba c) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius + radius) Put(cx + x, cy + y, c);
}

// The hole uses the same limit as Disc, so a Disc of radius - t fits into it with no gap and no
// overlap.
void Canvas::Ring(int cx, int cy, int radius, int t, Rgba c) {
    int inner = radius - t;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x) {
            int d = x * x + y * y;
            if (d <= radius * radius + radius && d > inner * inner + inner) Put(cx + x, cy + y, c);
        }
}

// The source is read in full before the first write, so source and target may overlap.
void Canvas::CopyRegion(const IntRect& src, int dx, int dy, bool mirrorX, bool mirrorY, bool overlay) {
    std::vector<Rgba> copy;
    copy.reserve(static_cast<size_t>(src.w) * src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) copy.push_back(At(src.x + x, src.y + y));
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            int sx = mirrorX ? src.w - 1 - x : x;
            int sy = mirrorY ? src.h - 1 - y : y;
            Rgba c = copy[static_cast<size_t>(sy) * src.w + sx];
            // Without overlay a transparent source pixel is written too and erases what lies under
            // it.
            if (overlay && c.a == 0) continue;
            Put(dx + x, dy + y, c);
        }
}

void Canvas::Recolor(const IntRect& r, Rgba from, Rgba to) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (At(x, y) == from) Put(x, y, to);
}

// Pixels are marked first and painted afterwards; painting at once would make new outline pixels
// count as opaque and spread the outline. Neighbours outside r don't count, so a drawing next door
// causes no outline here.
void Canvas::OutlineOpaque(const IntRect& r, Rgba c) {
    std::vector<std::pair<int, int>> marks;
    auto opaque = [&](int x, int y) {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h && At(x, y).a != 0;
    };
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (At(x, y).a == 0 &&
                (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)))
                marks.emplace_back(x, y);
    for (auto [x, y] : marks) Put(x, y, c);
}

bool Canvas::IsFullyTransparent(const IntRect& r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (At(x, y).a != 0) return false;
    return true;
}

} // namespace assetgen
