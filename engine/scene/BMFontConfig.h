#pragma once
// A bitmap font in the BMFont text format (.fnt with one page picture), parsed. Font files are read
// with bounds that no real font comes near: a corrupt one is refused, never trusted. The common line
// comes before the glyphs and names a positive page size; every glyph lies inside that page.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace eng {

struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
};

// A parsed .fnt file. Shared between labels of the same font.
struct BMFontConfig {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::string pageFile;
    std::map<uint32_t, BMFontGlyph> glyphs;
    std::map<uint64_t, int> kernings; // KerningKey(first, second) -> amount

    static constexpr uint64_t KerningKey(uint32_t first, uint32_t second) {
        return uint64_t(first) << 32 | second;
    }

    // Parses the text of a .fnt file; false (with a reason) when it is not one.
    static bool parse(const std::string& text, BMFontConfig& out, std::string* error = nullptr);
    static std::shared_ptr<const BMFontConfig> load(const std::string& fntFile);
};

} // namespace eng
