/*
 * Reads a hand-drawn dot font from a recipe, fills its gaps from imported fonts, then draws text
 * with it or packs it into a page picture and a .fnt description. Parse stores the drawn glyphs
 * and the list of imports, and CoverText adds a glyph for each character of a text that is still
 * missing. Both fill the one map, keyed by code point, that measuring, drawing and packing read.
 * CoverText therefore has to run for the texts before they are drawn or the page is built.
 * BuildPage must precede FntText, because it sets the glyph positions and the final page height
 * that FntText prints.
 */
#include "tools/assetgen/PixelFont.h"

#include <algorithm>
#include <sstream>

#include "tools/assetgen/Utf8.h"

namespace assetgen {

namespace {

// "A", "space", "U+FF0D" or a quoted character.
bool ParseGlyphName(const std::string& token, uint32_t* cp) {
    std::string t = Unquoted(token);
    if (t == "space") {
        *cp = ' ';
        return true;
    }
    // "U+FF0D" gives 0xFF0D, which is 65293. The size test sends a bare "U+" on to the
    // single-character check below, where its two characters are refused.
    if (t.size() > 2 && (t[0] == 'U' || t[0] == 'u') && t[1] == '+') {
        char* end = nullptr;
        unsigned long v = std::strtoul(t.c_str() + 2, &end, 16);
        if (*end != '\0' || v == 0 || v > 0x10FFFF) return false;
        *cp = static_cast<uint32_t>(v);
        return true;
    }
    auto cps = DecodeUtf8(t);
    if (cps.size() != 1) return false;
    *cp = cps[0];
    return true;
}

} // namespace

// An error clears ok but parsing goes on, so one run can report several mistakes. After a false
// result the font may hold only part of the recipe.
bool PixelFont::Parse(const RecipeLines& lines, Diagnostics& diag) {
    bool ok = true;
    bool haveHeader = false;
    const auto& all = lines.Lines();
    auto fail = [&](int line, const std::string& msg) {
        diag.Error(lines.Name(), line, msg);
        ok = false;
    };
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& t = all[i].tokens;
        if (t.empty()) continue;
        if (t[0] == "font") {
            // font NAME.fnt page NAME.png height H base B spacing S pagesize W H
            if (t.size() < 2) {
                fail(all[i].number, "font needs a file name");
                continue;
            }
            fntName_ = t[1];
            // Settings come as name and value pairs. "pagesize" has two values, so its branch
            // moves k one extra step to stay aligned.
            for (size_t k = 2; k + 1 < t.size(); k += 2) {
                int v = 0;
                if (t[k] == "page") {
                    pageName_ = t[k + 1];
                } else if (t[k] == "pagesize" && k + 2 < t.size() && ParseInt(t[k + 1], &pageW_) &&
                           ParseInt(t[k + 2], &pageH_)) {
                    ++k;
                } else if (ParseInt(t[k + 1], &v) &&
                           (t[k] == "height" || t[k] == "base" || t[k] == "spacing")) {
                    (t[k] == "height" ? height_ : t[k] == "base" ? base_ : spacing_) = v;
                } else {
                    fail(all[i].number, "unknown font setting '" + t[k] + "'");
                }
            }
            // Checked once the whole line is read, since base is compared with height whatever
            // their order. Settings left out keep their defaults: "height 6" alone is refused,
            // because base is still 7.
            if (height_ < 1 || height_ > 32 || base_ < 0 || base_ > height_ || spacing_ < 0) {
                fail(all[i].number, "font height/base/spacing out of range");
            }
            haveHeader = true;
            continue;
        }
        if (t[0] == "import") {
            // import FILE size N [package NAME]
            Import im;
            im.where = lines.Name();
            im.line = all[i].number;
            // Four tokens make an import without a package and six make one with it; other counts
            // are refused. The font itself is not opened here, so a bad path shows up only when
            // CoverText needs it.
            bool good = t.size() >= 4 && t[2] == "size" && ParseInt(t[3], &im.size) && im.size > 0;
            if (good && t.size() == 6 && t[4] == "package")
                im.package = Unquoted(t[5]);
            else if (t.size() != 4)
                good = false;
            if (!good) {
                fail(all[i].number, "import needs: FILE size N [package NAME]");
                continue;
            }
            im.path = Unquoted(t[1]);
            imports_.push_back(im);
            continue;
        }
        if (t[0] != "glyph") {
            fail(all[i].number, "expected 'font', 'import' or 'glyph', found '" + Unquoted(t[0]) + "'");
            continue;
        }
        // The block is still read after this error, so its rows are not taken for statements of
        // their own.
        if (!haveHeader) fail(all[i].number, "glyph before the font line");
        Glyph g;
        int startLine = all[i].number;
        if (t.size() != 2 || !ParseGlyphName(t[1], &g.codepoint)) {
            fail(startLine, "glyph needs one character, 'space' or U+XXXX");
        }
        bool closed = false;
        // Advances the outer loop's index, which leaves it on "end" for the outer loop to step
        // past. Rows come from the raw line, not from its tokens.
        for (++i; i < all.size(); ++i) {
            std::string row = RecipeLines::Trim(all[i].raw);
            if (row == "end") {
                closed = true;
                break;
            }
            for (char c : row)
                if (c != 'X' && c != '.') {
                    fail(all[i].number, "glyph rows use only 'X' and '.'");
                    break;
                }
            if (!g.rows.empty() && row.size() != g.rows[0].size())
                fail(all[i].number, "glyph rows differ in width");
            g.rows.push_back(row);
        }
        if (!closed) {
            fail(startLine, "glyph without 'end'");
            break;
        }
        // Drawing and packing read height_ rows of every glyph without checking, so a glyph of
        // another height must not reach the map.
        if (static_cast<int>(g.rows.size()) != height_) {
            fail(startLine, "glyph has " + std::to_string(g.rows.size()) + " rows, the font is " +
                                std::to_string(height_) + " high");
            continue;
        }
        g.width = static_cast<int>(g.rows[0].size());
        if (glyphs_.count(g.codepoint)) {
            fail(startLine, "glyph defined twice");
            continue;
        }
        glyphs_[g.codepoint] = g;
    }
    if (!haveHeader) fail(1, "font file has no 'font' line");
    return ok;
}

// Opens an import once and keeps the outcome in it. A failure is remembered too, so a bad font is
// reported once and not again for each character looked up. The import keeps ownership of the
// returned pointer.
FontRasterizer* PixelFont::OpenImport(Import& im, Diagnostics& diag) {
    if (im.font) return im.font.get();
    if (im.failed) return nullptr;
    auto font = std::make_shared<FontRasterizer>();
    std::string error;
    if (!font->Open(im.path, im.size, &error)) {
        im.failed = true;
        diag.Error(im.where, im.line,
                   error + (im.package.empty() ? "" : " (Debian package " + im.package + ")"));
        return nullptr;
    }
    im.font = font;
    return im.font.get();
}

namespace {

// A kana with the voicing mark (dakuten) or the round mark (handakuten), and the kana without it.
struct VoicedMark {
    uint32_t base = 0;
    bool semi = false;
};

// Unicode places a voiced kana right after its plain form and the round-marked one after that: は
// is U+306F, ば U+3070 and ぱ U+3071, hence minus 1 and minus 2. ヴ does not follow ウ and needs its
// own case. A base of 0 means the character carries no mark.
VoicedMark VoicedMarkOf(uint32_t cp) {
    static const std::u32string voiced =
        U"がぎぐげござじずぜぞだぢづでどばびぶべぼガギグゲゴザジズゼゾダヂヅデドバビブベボ";
    static const std::u32string semi = U"ぱぴぷぺぽパピプペポ";
    if (voiced.find(char32_t(cp)) != std::u32string::npos) return {cp - 1, false};
    if (semi.find(char32_t(cp)) != std::u32string::npos) return {cp - 2, true};
    if (cp == U'ヴ') return {U'ウ', false};
    return {};
}

// The kana moves down one row (its last row is empty in the imported fonts) and the mark goes into
// the top right corner with a clear row under it: two dots, or a ring of three by three.
void MarkApart(std::vector<std::string>& rows, bool semi) {
    // Keeps right - 3 from wrapping below zero and rows[3] within the glyph.
    if (rows.size() < 4 || rows[0].size() < 4) return;
    const size_t w = rows[0].size();
    const std::string blank(w, '.');
    rows.insert(rows.begin(), blank);
    rows.pop_back();
    const size_t right = w - 1;
    if (!semi) {
        // In a glyph 8 wide the dots land in columns 5 and 7 of the top row, with column 6 and the
        // row below cleared between and under them.
        for (size_t x = right - 2; x <= right; ++x) rows[0][x] = rows[1][x] = '.';
        rows[0][right - 2] = rows[0][right] = 'X';
        return;
    }
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = right - 2; x <= right; ++x) rows[y][x] = (y == 1 && x == right - 1) ? '.' : 'X';
    for (size_t x = right - 3; x <= right; ++x) rows[3][x] = '.';
    for (size_t y = 0; y < 3; ++y) rows[y][right - 3] = '.';
    // Dropping the corners leaves four dots around an empty centre: ".X.", "X.X", ".X.".
    rows[0][right - 2] = rows[0][right] = rows[2][right - 2] = rows[2][right] = '.';
}

} // namespace

bool PixelFont::CoverText(const std::string& where, int line, const std::string& utf8, Diagnostics& diag) {
    bool ok = true;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        // Glyphs already in the map win, so a drawn glyph takes precedence over imports and an
        // imported one is rendered only once.
        if (cp < 0x20 || glyphs_.count(cp)) continue; // line breaks and tabs are layout, not glyphs
        bool found = false;
        for (auto& im : imports_) {
            FontRasterizer* font = OpenImport(im, diag);
            Glyph g;
            g.codepoint = cp;
            if (!font) continue;
            const VoicedMark mark = VoicedMarkOf(cp);
            // The import is asked for the plain kana only, so it need not have the marked one.
            if (mark.base != 0) {
                // At eight dots the imported marks merge into the kana: draw them apart instead.
                if (!font->Render(mark.base, height_, spacing_, &g.rows)) continue;
                MarkApart(g.rows, mark.semi);
            } else if (!font->Render(cp, height_, spacing_, &g.rows)) {
                continue;
            }
            g.width = static_cast<int>(g.rows[0].size());
            glyphs_[cp] = g;
            found = true;
            break;
        }
        if (!found) {
            std::ostringstream msg;
            msg << "text " << where << " holds U+" << std::hex << std::uppercase << cp << " '"
                << EncodeUtf8(cp) << "', which no pixel font covers";
            diag.Error(fntName_, line, msg.str());
            ok = false;
        }
    }
    return ok;
}

// Widths 5 and 3 with spacing 1 give 6 + 4 - 1 = 9. Characters without a glyph take no room,
// matching DrawText, and a text with none gives 0 instead of minus the spacing.
int PixelFont::TextWidth(const std::string& utf8) const {
    int w = 0;
    bool any = false;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        auto it = glyphs_.find(cp);
        if (it == glyphs_.end()) continue;
        w += it->second.width + spacing_;
        any = true;
    }
    return any ? w - spacing_ : 0;
}

void PixelFont::DrawText(Canvas& canvas, int x, int y, const std::string& utf8, Rgba colour, int unit) const {
    for (uint32_t cp : DecodeUtf8(utf8)) {
        auto it = glyphs_.find(cp);
        if (it == glyphs_.end()) continue;
        const Glyph& g = it->second;
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < g.width; ++c)
                if (g.rows[r][c] == 'X') canvas.FillRect({x + c * unit, y + r * unit, unit, unit}, colour);
        // With unit 2, a glyph 5 wide and spacing 1 move the pen 12 canvas pixels.
        x += (g.width + spacing_) * unit;
    }
}

Canvas PixelFont::BuildPage() {
    // Place first, then size the page: imported glyphs may need more rows than the recipe's page.
    int x = 1, y = 1;
    for (auto& [cp, g] : glyphs_) {
        // Keeps a one-pixel gap around each glyph. On a page 256 wide, glyphs 8 wide start at 1,
        // 10, 19 and so on to 244; the next would start at 253, so it wraps to y = 10 for height
        // 8.
        if (x + g.width + 1 > pageW_) {
            x = 1;
            y += height_ + 1;
        }
        g.pageX = x;
        g.pageY = y;
        x += g.width + 1;
    }
    // Starting from at least 1 lets the doubling below end. With height 8, fourteen rows fit in
    // 128; a fifteenth starts at y = 127, needs 136 and doubles the page to 256.
    pageH_ = std::max(pageH_, 1);
    while (pageH_ < y + height_ + 1) pageH_ *= 2;
    Canvas page(pageW_, pageH_);
    for (auto& [cp, g] : glyphs_) {
        x = g.pageX;
        y = g.pageY;
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < g.width; ++c)
                if (g.rows[r][c] == 'X') page.Put(x + c, y + r, Rgba{255, 255, 255, 255});
    }
    return page;
}

std::string PixelFont::FntText() const {
    std::ostringstream out;
    out << "info face=\"dot_font\" size=" << height_
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1\n";
    out << "common lineHeight=" << height_ + 1 << " base=" << base_ << " scaleW=" << pageW_
        << " scaleH=" << pageH_ << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << pageName_ << "\"\n";
    out << "chars count=" << glyphs_.size() << "\n";
    for (const auto& [cp, g] : glyphs_) {
        // The advance is the same width plus spacing that TextWidth and DrawText use, so text set
        // from the .fnt file is spaced as it is here.
        out << "char id=" << cp << " x=" << g.pageX << " y=" << g.pageY << " width=" << g.width
            << " height=" << height_ << " xoffset=0 yoffset=0 xadvance=" << g.width + spacing_
            << " page=0 chnl=15\n";
    }
    return out.str();
}

} // namespace assetgen
