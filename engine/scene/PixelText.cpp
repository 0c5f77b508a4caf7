/*
 * Lays out and draws single lines of text from a bitmap font page, with a TrueType font filling in
 * for missing characters. Loading keeps only the page's alpha and shares the finished object
 * through a cache. Both measuring and drawing first split the line with runs(), then walk the runs
 * from left to right with a pen position, so the two must advance the pen by the same rules or
 * measured widths stop matching the drawn text.
 */
#include "engine/scene/PixelText.h"
#include "engine/io/FileUtils.h"
#include "engine/render/PngFile.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <map>

namespace eng {

namespace {

// The inverse of DecodeUtf8 for one code point: the lead byte carries the top bits and each
// following byte six more. U+20AC becomes E2 82 AC.
std::string encode(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

// Writes an opaque white square clipped to the buffer, so callers may pass positions partly or
// wholly outside it. With x = -2 and size 3, only column 0 is written.
void fill(std::vector<uint8_t>& rgba, int width, int height, int x, int y, int size) {
    for (int j = std::max(0, y); j < std::min(height, y + size); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + size); ++i) {
            uint8_t* p = &rgba[(static_cast<size_t>(j) * width + i) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
}

} // namespace

std::shared_ptr<const PixelText> PixelText::load(const std::string& fntFile) {
    static std::map<std::string, std::shared_ptr<const PixelText>> cache;
    // The resolved path is the key, so different names for one file share an entry.
    const std::string key = FileUtils::instance().fullPathForFilename(fntFile);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto config = BMFontConfig::load(fntFile);
    if (!config) return nullptr;
    const std::string pagePath = FileUtils::instance().fullPathForFilename(config->pageFile);
    std::vector<uint8_t> page;
    int wide = 0, high = 0;
    std::string error;
    // Failures return before the cache is written, so a later call tries the files again.
    if (!ReadPictureRgba(pagePath, page, wide, high, error)) return nullptr;
    auto text = std::make_shared<PixelText>();
    text->config_ = config;
    text->pageWidth_ = wide;
    text->pageHeight_ = high;
    text->pageAlpha_.resize(static_cast<size_t>(wide) * high);
    // Only coverage matters, since draw() always writes white; byte 3 of each RGBA pixel is its
    // alpha.
    for (size_t i = 0; i < text->pageAlpha_.size(); ++i) text->pageAlpha_[i] = page[i * 4 + 3];
    cache[key] = text;
    return text;
}

std::vector<PixelText::Run> PixelText::runs(const std::string& line) const {
    std::vector<Run> out;
    for (uint32_t cp : DecodeUtf8(line)) {
        const bool pixel = has(cp);
        // A new run starts only when the font changes, so neighbouring fallback characters reach
        // the TrueType font as one string. An empty line gives no runs.
        if (out.empty() || out.back().pixel != pixel) out.push_back({pixel, {}});
        out.back().text += encode(cp);
    }
    return out;
}

int PixelText::measure(const std::string& line, int scale, TTF_Font* fallback) const {
    int x = 0, inkEnd = 0;
    for (const Run& run : runs(line)) {
        if (run.pixel) {
            for (uint32_t cp : DecodeUtf8(run.text)) {
                // runs() puts a character in a pixel run only if has() found its glyph, so at()
                // finds it here.
                const BMFontGlyph& g = config_->glyphs.at(cp);
                // Ink ends at the glyph's right edge, not at the next pen position. At scale 2,
                // offset 1, width 5 and advance 7 put the ink end at x + 12 and the pen at x + 14.
                // Glyphs without width, such as a blank, move only the pen.
                if (g.width > 0) inkEnd = x + (g.xoffset + g.width) * scale;
                x += g.xadvance * scale;
            }
        } else {
            int w = 0, h = 0;
            if (fallback && TTF_SizeUTF8(fallback, run.text.c_str(), &w, &h) == 0) {
                x += w;
                inkEnd = x;
            }
        }
    }
    return std::max(inkEnd, 0);
}

void PixelText::draw(const std::string& line, int scale, TTF_Font* fallback, std::vector<uint8_t>& rgba,
                     int width, int height, int x, int y) const {
    // Both fonts hang from this line. With y = 0, base 10 and scale 2 it lies at 20, so a fallback
    // font with ascent 16 starts at row 4.
    const int baseline = y + config_->base * scale;
    for (const Run& run : runs(line)) {
        if (run.pixel) {
            for (uint32_t cp : DecodeUtf8(run.text)) {
                const BMFontGlyph& g = config_->glyphs.at(cp);
                for (int j = 0; j < g.height; ++j)
                    for (int i = 0; i < g.width; ++i) {
                        const int px = g.x + i, py = g.y + j;
                        if (px < 0 || py < 0 || px >= pageWidth_ || py >= pageHeight_) continue;
                        // The cut at half alpha makes every page pixel either solid or absent,
                        // which keeps edges hard.
                        if (pageAlpha_[static_cast<size_t>(py) * pageWidth_ + px] < 128) continue;
                        fill(rgba, width, height, x + (g.xoffset + i) * scale, y + (g.yoffset + j) * scale,
                             scale);
                    }
                x += g.xadvance * scale;
            }
            continue;
        }
        // A skipped run leaves the pen where it is, as in measure().
        if (!fallback) continue;
        SDL_Surface* surface =
            TTF_RenderUTF8_Solid(fallback, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) continue;
        // A solid rendering is 8-bit: index 0 is the background.
        const int top = baseline - TTF_FontAscent(fallback);
        SDL_LockSurface(surface);
        for (int j = 0; j < surface->h; ++j) {
            // Rows are pitch bytes apart, which can be more than the surface's width.
            const auto* row =
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(j) * surface->pitch;
            for (int i = 0; i < surface->w; ++i)
                if (row[i] != 0) fill(rgba, width, height, x + i, top + j, 1);
        }
        SDL_UnlockSurface(surface);
        x += surface->w;
        SDL_FreeSurface(surface);
    }
}

} // namespace eng
