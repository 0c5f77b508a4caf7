#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Reads glyphs of a pixel font file (an outline font drawn on a dot grid, or a bitmap font) through
// FreeType, at one pixel size, without anti-aliasing: each glyph comes out as rows of 'X' and '.'.
class FontRasterizer {
public:
    FontRasterizer();
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // False with a reason when the file cannot be read as a font at that size.
    bool Open(const std::string& path, int pixelSize, std::string* error);
    bool Covers(uint32_t cp) const;
    // The glyph in a cell of `height` rows whose first row is the font's ascender line; its width is
    // the advance minus `spacing`, widened to the ink. False when the font lacks the character.
    bool Render(uint32_t cp, int height, int spacing, std::vector<std::string>* rows) const;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace assetgen
