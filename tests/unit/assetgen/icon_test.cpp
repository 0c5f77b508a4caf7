#include <gtest/gtest.h>

#include <string>

#include "tools/assetgen/IconRecipe.h"

using namespace assetgen;

namespace {

Palette TestPalette() {
    Palette p;
    p.Set('b', Rgba{156, 96, 48, 255});
    return p;
}

struct ParseCase {
    const char* text;
    bool ok;
};

} // namespace

TEST(IconRecipe, ParsesAndRefuses) {
    const ParseCase cases[] = {
        {"from game_dot.png player_front\nbackdrop b\nsizes 16 48 256\n", true},
        {"from game_dot.png player_front\nbackdrop Z\nsizes 16\n", false}, // colour not in the palette
        {"from game_dot.png player_front\nbackdrop b\nsizes 8\n", false},  // too small to read
        {"from game_dot.png player_front\nbackdrop b\nsizes 2000\n", false},
        {"from game_dot.png player_front\nbackdrop b\n", false}, // no sizes
        {"from game_dot.png\nbackdrop b\nsizes 16\n", false},
        {"from game_dot.png player_front\nbackdrop b\nsizes 16\nscale 3\n", false},
    };
    Palette palette = TestPalette();
    for (const auto& c : cases) {
        RecipeLines lines;
        lines.LoadText("icon.txt", c.text);
        Diagnostics diag;
        IconRecipe icon;
        icon.Parse(lines, palette, diag);
        EXPECT_EQ(!diag.HasErrors(), c.ok) << c.text << diag.Joined();
    }
}

// The art keeps whole pixels, sits in the middle, and the corners stay clear.
TEST(IconRecipe, ScalesArtByWholePixelsCentred) {
    Canvas source(8, 8);
    const Rgba red{200, 52, 52, 255};
    source.FillRect(IntRect{2, 2, 3, 4}, red); // a 3 x 4 figure in a 8 x 8 picture
    const Rgba backdrop{156, 96, 48, 255};
    Canvas icon = MakeIcon(source, IntRect{2, 2, 3, 4}, backdrop, 48);
    // 48 - 2 * 3 = 42 of room: 42 / 4 = 10 per art pixel, so 30 x 40 centred at (9, 4).
    EXPECT_EQ(icon.At(9, 4), red);
    EXPECT_EQ(icon.At(38, 43), red);
    EXPECT_EQ(icon.At(8, 4), backdrop);
    EXPECT_EQ(icon.At(39, 43), backdrop);
    EXPECT_EQ(icon.At(0, 0).a, 0);
    EXPECT_EQ(icon.At(47, 47).a, 0);
}
