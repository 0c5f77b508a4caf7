/*
 * Keeps a CPU copy of a texture's RGBA pixels beside the uploaded one, so pictures can be read,
 * edited and composed pixel by pixel. The init functions all end in initWithData, which fills both
 * copies. After that, setPixelAt and Blt change only the CPU copy, and nothing shows on screen
 * until apply() uploads it. Points are multiplied by coordScale_ unless the caller says they are
 * already pixels.
 */
#include "app/Texture2DMutable.h"

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include <cmath>
#include <cstring>

namespace {
// The smallest power of two not below v, up to 32768: 100 gives 128, 64 stays 64, and 0 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v && p < (1 << 15)) p <<= 1;
    return p;
}
} // namespace

Texture2DMutable::Texture2DMutable(float coordScale) : coordScale_(coordScale) {
    // The director's factor is read once, here; a later change of it does not reach this texture.
    if (coordScale_ == 0) coordScale_ = eng::Director::instance().getContentScaleFactor();
}

bool Texture2DMutable::initWidhTextureFile(const std::string& name) {
    std::string path = eng::FileUtils::instance().fullPathForFilename(name);
    eng::RefPtr<eng::Texture2D> picture;
    picture = eng::autoreleased(new eng::Texture2D());
    if (!picture->initWithFile(path)) return false;
    int srcW = picture->getPixelsWide(), srcH = picture->getPixelsHigh();
    int width = NextPowerOfTwo(srcW), height = NextPowerOfTwo(srcH);
    // Rows copied into the padded buffer, so a picture with other sides cannot be over-read.
    std::vector<uint8_t> padded(size_t(width) * height * 4, 0);
    const std::vector<uint8_t>& src = picture->pixels();
    // Row by row because the two widths differ: a 100x60 picture goes into 128x64, so each
    // 400-byte row starts 512 bytes after the last, and the rest stays transparent.
    for (int y = 0; y < srcH; ++y)
        std::memcpy(&padded[size_t(y) * width * 4], &src[size_t(y) * srcW * 4], size_t(srcW) * 4);
    // The content size is the padded one, so the padding counts as part of the picture for reading
    // and editing.
    return initWithData(padded.data(), width, height, eng::Size(float(width), float(height)));
}

bool Texture2DMutable::initRect(const eng::Size& size) {
    // At scale 2 a size of 10x5 makes 20x10 pixels; a side that truncates to 0 is refused.
    int w = int(size.width * coordScale_), h = int(size.height * coordScale_);
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> empty(size_t(w) * h * 4, 0);
    return initWithData(empty.data(), w, h, eng::Size(float(w), float(h)));
}

bool Texture2DMutable::initWithData(const void* rgba, int pixelsWide, int pixelsHigh,
                                    const eng::Size& contentSize) {
    // The engine's init goes first, so when it fails the CPU copy is left as it was.
    if (!eng::Texture2D::initWithData(rgba, pixelsWide, pixelsHigh, contentSize)) return false;
    const auto* bytes = static_cast<const uint8_t*>(rgba);
    pixels_.assign(bytes, bytes + size_t(pixelsWide) * pixelsHigh * 4);
    return true;
}

// Tested before truncation, so -0.5 is outside instead of becoming pixel 0. Both limits are
// needed: the content size bounds the picture, the pixel size bounds the buffer.
bool Texture2DMutable::inside(const eng::Vec2& p) const {
    const eng::Size& content = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x < content.width && p.y < content.height &&
           int(p.x) < getPixelsWide() && int(p.y) < getPixelsHigh();
}

eng::Color4B Texture2DMutable::pixelAt(const eng::Vec2& point, bool inPixels) const {
    float s = inPixels ? 1 : coordScale_;
    eng::Vec2 p = point * s;
    // Outside the picture reads as transparent black, not as an error.
    if (!inside(p)) return {0, 0, 0, 0};
    const uint8_t* c = &pixels_[(size_t(int(p.y)) * getPixelsWide() + size_t(int(p.x))) * 4];
    return {c[0], c[1], c[2], c[3]};
}

bool Texture2DMutable::setPixelAt(const eng::Vec2& point, const eng::Color4B& colour, bool inPixels) {
    float s = inPixels ? 1 : coordScale_;
    eng::Vec2 p = point * s;
    if (!inside(p)) return false;
    // One caller point covers a whole block of pixels: at scale 2, point (3, 4) fills x 6 to 7 and
    // y 8 to 9. In pixel mode the block is one pixel.
    int block = std::max(1, int(s));
    for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
            eng::Vec2 cell(float(int(p.x) + dx), float(int(p.y) + dy));
            // A block that crosses the right or bottom edge is clipped, and the call still returns
            // true.
            if (!inside(cell)) continue;
            uint8_t* c = &pixels_[(size_t(int(cell.y)) * getPixelsWide() + size_t(int(cell.x))) * 4];
            c[0] = colour.r;
            c[1] = colour.g;
            c[2] = colour.b;
            c[3] = colour.a;
        }
    }
    return true;
}

void Texture2DMutable::Blt(const eng::Texture2D* source, const eng::Rect& sourceRect,
                           const eng::Vec2& destPoint, std::optional<eng::Color4B> transparent,
                           bool inPixels) {
    if (!source) return;
    const auto* editable = dynamic_cast<const Texture2DMutable*>(source);
    // A plain texture, read in its own pixels.
    auto texel = [source](int x, int y) -> eng::Color4B {
        const eng::Size& content = source->getContentSize();
        if (x < 0 || y < 0 || float(x) >= content.width || float(y) >= content.height ||
            x >= source->getPixelsWide() || y >= source->getPixelsHigh())
            return {0, 0, 0, 0};
        const uint8_t* c = &source->pixels()[(size_t(y) * size_t(source->getPixelsWide()) + size_t(x)) * 4];
        return {c[0], c[1], c[2], c[3]};
    };
    // In pixel mode setPixelAt no longer scales, so the destination corner is scaled here once and
    // the loop then steps in pixels; otherwise setPixelAt scales every point itself.
    eng::Vec2 d = inPixels ? destPoint * coordScale_ : destPoint;
    for (int y = 0; y < sourceRect.size.height; ++y) {
        for (int x = 0; x < sourceRect.size.width; ++x) {
            const eng::Vec2 at{sourceRect.origin.x + x, sourceRect.origin.y + y};
            // A mutable source applies its own scale, not this texture's; a plain one is read in
            // pixels in both modes.
            eng::Color4B c = editable ? editable->pixelAt(at, inPixels) : texel(int(at.x), int(at.y));
            // Without a transparent colour everything is written, including the transparent black
            // read from beyond the source's edge, which clears what was there.
            if (transparent && c == *transparent) continue;
            setPixelAt({d.x + x, d.y + y}, c, inPixels);
        }
    }
}

void Texture2DMutable::apply() {
    // Before a successful init there is no copy, and nothing is uploaded.
    if (!pixels_.empty()) updatePixels(pixels_.data());
}
