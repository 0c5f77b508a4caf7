/*
 * Keeps a colour for each ASCII character in one table and whether it has been set in another,
 * both indexed by the character. Parse checks the recipe line by line and stores good entries
 * through Set. A bad line is reported and skipped, so a single run shows the errors of the whole
 * file.
 */
#include "tools/assetgen/Palette.h"

namespace assetgen {

Palette::Palette() {
    defined_['.'] = true;
    colours_['.'] = Rgba{0, 0, 0, 0};
}

bool Palette::Has(char name) const {
    // char may be signed: byte 0xE3 would be a negative index, but as unsigned it is 227 and fails
    // the range check.
    auto i = static_cast<unsigned char>(name);
    return i < 128 && defined_[i];
}

Rgba Palette::Get(char name) const {
    return Has(name) ? colours_[static_cast<unsigned char>(name)] : Rgba{};
}

void Palette::Set(char name, Rgba colour) {
    auto i = static_cast<unsigned char>(name);
    if (i >= 128) return;
    colours_[i] = colour;
    defined_[i] = true;
}

bool Palette::Parse(const RecipeLines& lines, Diagnostics& diag) {
    bool ok = true;
    for (const auto& line : lines.Lines()) {
        const auto& t = line.tokens;
        if (t.empty()) continue;
        auto fail = [&](const std::string& msg) {
            diag.Error(lines.Name(), line.number, msg);
            ok = false;
        };
        if (t[0].size() != 1 || t[0][0] <= ' ' || t[0][0] > '~' || t[0][0] == '.' || IsQuoted(t[0])) {
            fail("palette entry must start with one printable character other than '.' and '#'");
            continue;
        }
        if (t.size() != 4 && t.size() != 5) {
            fail("palette entry needs: CHAR r g b [a]");
            continue;
        }
        // Alpha starts at 255, so "A 10 20 30" gives an opaque colour.
        int v[4] = {0, 0, 0, 255};
        bool good = true;
        for (size_t k = 1; k < t.size(); ++k)
            if (!ParseInt(t[k], &v[k - 1]) || v[k - 1] < 0 || v[k - 1] > 255) good = false;
        if (!good) {
            fail("colour components must be integers 0..255");
            continue;
        }
        // The first definition stays in force when a name is repeated.
        if (Has(t[0][0])) {
            fail(std::string("colour '") + t[0][0] + "' defined twice");
            continue;
        }
        Set(t[0][0], Rgba{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])});
    }
    return ok;
}

} // namespace assetgen
