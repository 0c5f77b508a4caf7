#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// The one palette every picture is drawn with: a colour per printable character. '.' is always
// transparent; '#' starts a comment and cannot name a colour.
class Palette {
public:
    Palette();
    // Lines "C r g b [a]".
    bool Parse(const RecipeLines& lines, Diagnostics& diag);
    bool Has(char name) const;
    Rgba Get(char name) const;
    void Set(char name, Rgba colour);

private:
    std::array<Rgba, 128> colours_{};
    std::array<bool, 128> defined_{};
};

} // namespace assetgen
