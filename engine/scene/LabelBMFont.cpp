/*
 * Lays out UTF-8 text as one textured quad per drawn glyph of a bitmap font. initWithString
 * fetches the shared font config and its page texture, and layout turns text, width and alignment
 * into quads_, again after a setter changes one of them. draw and getGlyphRects just read those
 * quads. Layout takes two passes because alignment needs the finished line widths: the first
 * places glyphs and measures lines, the second shifts the lines and converts to bottom-left
 * coordinates.
 */
#include "engine/scene/LabelBMFont.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace eng {

namespace {

// Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// a name without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The size of cp picks one to four bytes; the lead byte carries the top bits and each following
// byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC. The value is not
// checked, so callers pass valid code points.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// The lead byte tells how many continuation bytes follow and the smallest value that length may
// encode. A broken sequence yields one U+FFFD and decoding goes on, so the result has at most one
// entry per byte.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    constexpr uint32_t kReplacement = 0xFFFD;
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int extra = 0;
        uint32_t cp = 0, minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            // A stray continuation byte, or a lead of F8 and above, is replaced on its own.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (j <= size_t(extra)) { // truncated sequence: drop what was read, resume at the bad byte
            out.push_back(kReplacement);
            // E2 82 41 stops at j = 2: one U+FFFD stands for the first two bytes, and 41 is then
            // read as the letter A.
            i += j;
            continue;
        }
        i += j;
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, below its minimum of 0x80, and becomes U+FFFD.
        const bool valid = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacement);
    }
    return out;
}

// --- LabelBMFont ---

LabelBMFont::LabelBMFont() {
    anchor_ = Vec2(0.5f, 0.5f);
}
LabelBMFont::~LabelBMFont() = default;

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    auto* label = new LabelBMFont();
    label->initWithString(text, fntFile, width, alignment);
    return autoreleased(label);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    if (!Node::init()) return false;
    text_ = text;
    width_ = width;
    alignment_ = alignment;
    config_ = BMFontConfig::load(fntFile);
    // The page lies beside the font, so its name resolves the way the font's did.
    texture_ =
        config_ ? TextureCache::instance().addImage(directoryOf(fntFile) + config_->pageFile) : nullptr;
    // Runs even after a failure: without a font it empties the label, and with a font but no
    // picture the text box still gets its size.
    layout();
    return config_ && texture_;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    layout();
}

void LabelBMFont::layout() {
    quads_.clear();
    if (!config_) {
        setContentSize(Size());
        return;
    }
    const BMFontConfig& font = *config_;

    // First pass: glyphs of each line at pen positions from x 0, and each line's width.
    struct Placed {
        const BMFontGlyph* glyph;
        float x;
        int line;
    };
    std::vector<Placed> placed;
    // Starts with one line, so an empty text still has the height of one line.
    std::vector<float> lineWidths(1, 0.0f);
    float pen = 0;
    uint32_t previous = 0;
    for (uint32_t cp : DecodeUtf8(text_)) {
        if (cp == '\n') {
            lineWidths.back() = pen;
            lineWidths.push_back(0.0f);
            pen = 0;
            previous = 0;
            continue;
        }
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) continue; // not in the font: no picture, no advance
        // previous is 0 at the start of a line, so kerning does not reach across a break. A
        // character the font lacks leaves it alone: in "A?B" without a "?" glyph, A and B are
        // kerned as neighbours.
        if (previous) {
            if (auto k = font.kernings.find(BMFontConfig::KerningKey(previous, cp)); k != font.kernings.end())
                pen += k->second;
        }
        placed.push_back({&it->second, pen, int(lineWidths.size()) - 1});
        pen += float(it->second.xadvance);
        previous = cp;
    }
    lineWidths.back() = pen;

    const float longest = *std::max_element(lineWidths.begin(), lineWidths.end());
    // Zero is a real width here; negative means automatic. Lines are not wrapped, so one longer
    // than a fixed width makes room negative and sticks out: at width 50 a centred line of 61 is
    // shifted by -6.
    const float boxWidth = width_ >= 0 ? width_ : longest;
    const float lineHeight = float(font.lineHeight);
    const float boxHeight = lineHeight * float(lineWidths.size());
    setContentSize(Size(boxWidth, boxHeight));

    std::vector<float> lineShift(lineWidths.size(), 0.0f);
    for (size_t i = 0; i < lineWidths.size(); ++i) {
        const float room = boxWidth - lineWidths[i];
        // Whole points keep centred pixel text on the pixel grid.
        if (alignment_ == TextAlignment::Center) lineShift[i] = std::floor(room / 2);
        if (alignment_ == TextAlignment::Right) lineShift[i] = room;
    }

    for (const Placed& p : placed) {
        const BMFontGlyph& g = *p.glyph;
        // Empty glyphs such as a space already moved the pen in the first pass and need no quad.
        // Page 0 is the one picture loaded.
        if (g.width == 0 || g.height == 0 || g.page != 0) continue;
        const float lineTop = boxHeight - lineHeight * float(p.line);
        const float top = lineTop - float(g.yoffset);
        Quad q;
        q.source = Rect(float(g.x), float(g.y), float(g.width), float(g.height));
        q.dest = Rect(lineShift[size_t(p.line)] + p.x + float(g.xoffset), top - float(g.height),
                      float(g.width), float(g.height));
        quads_.push_back(q);
    }
}

// Glyphs without a quad are left out, so an index here need not match an index in the text.
std::vector<Rect> LabelBMFont::getGlyphRects() const {
    std::vector<Rect> rects;
    rects.reserve(quads_.size());
    for (const Quad& q : quads_) rects.push_back(q.dest);
    return rects;
}

void LabelBMFont::draw(Renderer& renderer, const Affine& transform) {
    if (!visible_ || !texture_) return;
    const Color4B color{color_.r, color_.g, color_.b, opacity_};
    for (const Quad& q : quads_) {
        const Rect& d = q.dest;
        // Bottom left, bottom right, top left, top right, the order LabelTTF::draw uses as well.
        const Vec2 corners[4] = {
            transform.apply(Vec2(d.getMinX(), d.getMinY())), transform.apply(Vec2(d.getMaxX(), d.getMinY())),
            transform.apply(Vec2(d.getMinX(), d.getMaxY())), transform.apply(Vec2(d.getMaxX(), d.getMaxY()))};
        renderer.addQuad(texture_.get(), corners, q.source, color);
    }
}

} // namespace eng
