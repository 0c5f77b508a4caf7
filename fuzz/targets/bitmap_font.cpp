// The bitmap-font (.fnt) reader: a font that parses has a positive page size and every glyph on it.
#include "engine/scene/BMFontConfig.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::BMFontConfig font;
    std::string error;
    if (!eng::BMFontConfig::parse(std::string(reinterpret_cast<const char*>(data), size), font, &error))
        return 0;
    if (font.lineHeight <= 0 || font.scaleW <= 0 || font.scaleH <= 0) std::abort();
    for (const auto& [codePoint, glyph] : font.glyphs) {
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0) std::abort();
        if (glyph.x + glyph.width > font.scaleW || glyph.y + glyph.height > font.scaleH) std::abort();
    }
    return 0;
}
