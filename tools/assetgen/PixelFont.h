#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/FontRasterizer.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

// The game's pixel font: glyphs drawn as rows of 'X' (ink) and '.' (empty), all of one height.
// Characters it does not draw itself (kana, kanji) are taken from the pixel fonts it imports, but
// only those some text uses. It draws text into pictures and writes itself as a BMFont text file
// with one page picture.
class PixelFont {
public:
    struct Glyph {
        uint32_t codepoint = 0;
        int width = 0;
        std::vector<std::string> rows;
        int pageX = 0, pageY = 0;
    };

    bool Parse(const RecipeLines& lines, Diagnostics& diag);

    // Takes every character of the text that the font lacks from the first import that has it;
    // reports each character no font covers, naming `where` (a file and the text's key).
    bool CoverText(const std::string& where, int line, const std::string& utf8, Diagnostics& diag);

    const std::string& FntName() const { return fntName_; }
    const std::string& PageName() const { return pageName_; }
    int Height() const { return height_; }
    bool Has(uint32_t cp) const { return glyphs_.count(cp) != 0; }
    const std::map<uint32_t, Glyph>& Glyphs() const { return glyphs_; }

    // Width in font pixels of a UTF-8 text (advance of every glyph but the last one's spacing).
    int TextWidth(const std::string& utf8) const;
    // Draws the text with its top-left at (x, y), each font pixel unit x unit canvas pixels.
    void DrawText(Canvas& canvas, int x, int y, const std::string& utf8, Rgba colour, int unit) const;

    // Lays the glyphs out on a page, renders it white on transparent and writes the .fnt text.
    Canvas BuildPage();
    std::string FntText() const;

private:
    std::string fntName_ = "dot_font.fnt";
    std::string pageName_ = "dot_font.png";
    int height_ = 8;
    int base_ = 7;
    int spacing_ = 1;
    int pageW_ = 256, pageH_ = 128;
    std::map<uint32_t, Glyph> glyphs_;

    struct Import {
        std::string path, package;
        int size = 0;
        std::string where;
        int line = 0;
        std::shared_ptr<FontRasterizer> font; // opened on first use
        bool failed = false;
    };
    FontRasterizer* OpenImport(Import& import, Diagnostics& diag);
    std::vector<Import> imports_;
};

} // namespace assetgen
