#pragma once
// Lines of text drawn from a bitmap font's page pixels at a whole scale, without anti-aliasing;
// characters the bitmap font lacks are drawn from a TrueType fallback font (also without
// anti-aliasing) on the same baseline. The system-font labels use it to match the pixel art.
#include "engine/scene/LabelBMFont.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class PixelText {
public:
    // The font's page as RGBA pixels, loaded once per font file; null when the font or its page
    // cannot be read.
    static std::shared_ptr<const PixelText> load(const std::string& fntFile);

    int glyphHeight() const { return config_->base + 1; }
    int lineHeight() const { return config_->lineHeight; }
    bool has(uint32_t cp) const { return config_->glyphs.count(cp) != 0; }

    // Width in pixels of one line at the scale, from its first to its last ink column.
    int measure(const std::string& line, int scale, TTF_Font* fallback) const;
    // Draws one line in white into an RGBA buffer of width x height, its top-left at (x, y).
    void draw(const std::string& line, int scale, TTF_Font* fallback, std::vector<uint8_t>& rgba, int width,
              int height, int x, int y) const;

private:
    struct Run {
        bool pixel;
        std::string text;
    };
    std::vector<Run> runs(const std::string& line) const;

    std::shared_ptr<const BMFontConfig> config_;
    int pageWidth_ = 0, pageHeight_ = 0;
    std::vector<uint8_t> pageAlpha_;
};

} // namespace eng
