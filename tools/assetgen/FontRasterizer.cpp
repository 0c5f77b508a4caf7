/*
 * Turns characters of a font file into rows of text through FreeType. Open has to succeed first;
 * it starts the library once and keeps a single face, which a later Open replaces. Render loads
 * each character into that face's one glyph slot, so the const methods still change shared
 * FreeType state.
 */
#include "tools/assetgen/FontRasterizer.h"

#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace assetgen {

struct FontRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontRasterizer::FontRasterizer() : impl_(new Impl) {}

FontRasterizer::~FontRasterizer() {
    // The face goes first, because closing the library also destroys its faces and would leave
    // this handle dangling.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

bool FontRasterizer::Open(const std::string& path, int pixelSize, std::string* error) {
    if (!impl_->library && FT_Init_FreeType(&impl_->library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    // The old face is dropped before the new file is tried, so after an unreadable file no
    // character is covered.
    if (impl_->face) {
        FT_Done_Face(impl_->face);
        impl_->face = nullptr;
    }
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        impl_->face = nullptr;
        *error = "cannot read the font " + path;
        return false;
    }
    if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        *error = "the font " + path + " has no " + std::to_string(pixelSize) + " pixel size";
        return false;
    }
    return true;
}

bool FontRasterizer::Covers(uint32_t cp) const {
    // FreeType returns index 0 for a character the font lacks.
    return impl_->face && FT_Get_Char_Index(impl_->face, cp) != 0;
}

bool FontRasterizer::Render(uint32_t cp, int height, int spacing, std::vector<std::string>* rows) const {
    FT_Face face = impl_->face;
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType metrics count in 1/64 pixel, so 832 becomes 13.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // A mono bitmap packs eight pixels into a byte, leftmost in the highest bit: column 10 is bit
    // 5 of byte 1. Otherwise a pixel is one byte and counts as ink from 128 up.
    auto ink = [&](int r, int c) {
        const uint8_t* row = bm.buffer + r * bm.pitch;
        return bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c / 8] >> (7 - c % 8)) & 1) != 0 : row[c] >= 128;
    };
    // An advance of 10 with spacing 1 gives width 9; ink in bitmap column 8 with bitmap_left 1
    // widens it to 10.
    int width = static_cast<int>(slot->advance.x >> 6) - spacing;
    for (int r = 0; r < static_cast<int>(bm.rows); ++r)
        for (int c = 0; c < static_cast<int>(bm.width); ++c)
            if (ink(r, c)) width = std::max(width, slot->bitmap_left + c + 1);
    width = std::max(width, 1);
    rows->assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
        // bitmap_top is the height of the first bitmap row above the baseline: ascender 12 and top
        // 9 put that row at cell row 3. Rows outside the cell are cut off.
        const int y = ascender - slot->bitmap_top + r;
        if (y < 0 || y >= height) continue;
        for (int c = 0; c < static_cast<int>(bm.width); ++c) {
            const int x = slot->bitmap_left + c;
            if (x >= 0 && x < width && ink(r, c))
                (*rows)[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'X';
        }
    }
    return true;
}

} // namespace assetgen
