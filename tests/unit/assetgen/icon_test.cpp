#include <gtest/gtest.h>

#include <cmath>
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
        {"from game_dot.png player_front\nbackdrop b\nsizes 16\nweb 192 512\nmaskable 512\n", true},
        {"from game_dot.png player_front\nbackdrop b\nsizes 16\nmaskable 4000\n", false},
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

// The maskable form is backdrop to its corners (a launcher cuts its own shape) and keeps every art
// pixel inside the middle circle of 40 % of the side, which every mask leaves visible.
TEST(IconRecipe, MaskableKeepsArtInsideTheSafeCircle) {
    Canvas source(8, 8);
    const Rgba red{200, 52, 52, 255};
    source.FillRect(IntRect{2, 2, 3, 4}, red);
    const Rgba backdrop{156, 96, 48, 255};
    for (int size : {192, 512}) {
        Canvas icon = MakeMaskableIcon(source, IntRect{2, 2, 3, 4}, backdrop, size);
        EXPECT_EQ(icon.At(0, 0), backdrop) << size;
        EXPECT_EQ(icon.At(size - 1, size - 1), backdrop) << size;
        const double centre = (size - 1) / 2.0, radius = 0.4 * size;
        int art = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (icon.At(x, y) == red) {
                    ++art;
                    EXPECT_LE(std::hypot(x - centre, y - centre), radius) << size << " at " << x << "," << y;
                }
        // Not shrunk to nothing: at least half the safe circle's width across.
        EXPECT_GE(art, int(3 * 4 * (0.8 * size / 5 - 1) * (0.8 * size / 5 - 1))) << size;
    }
}
