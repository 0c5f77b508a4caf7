// The label and the open edit box drawn by the software renderer.
#include "engine/io/TextEditBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelTTF.h"
#include <gtest/gtest.h>
#include <memory>

using eng::Affine;
using eng::Color4B;
using eng::Renderer;

namespace {

constexpr Color4B kBlack{0, 0, 0, 255};

Color4B pixelAt(const std::vector<uint8_t>& px, int x, int y) {
    // The pixels are RGBA rows, 320 to a row, from the top down: (1, 1) starts at byte (320 + 1) *
    // 4 = 1284. x must stay below 320, or the index runs into the next row.
    size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Pixels inside the UI rectangle that are not black.
int litPixels(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
    // x1 and y1 are exclusive, so neighbouring rectangles can share an edge without counting a
    // pixel twice.
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(pixelAt(px, x, y) == kBlack)) ++lit;
    return lit;
}

TEST(ServicesDrawing, LabelDrawsTintedTextInsideItsBoxAroundItsAnchor) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    eng::RefPtr<eng::LabelTTF> label =
        eng::LabelTTF::create("WWWW", "Arial", 20, eng::Size(100, 30), eng::TextAlignment::Center);
    label->setPosition(160, 240); // centre anchor: UI box x 110..210, y 225..255
    label->setColor(eng::Color3B{255, 0, 0});
    renderer->beginFrame(kBlack);
    label->visit(*renderer, Affine{});
    renderer->endFrame();
    auto px = renderer->readPixels();
    // Only a loose lower bound out of 3000 pixels, as the exact glyph shapes depend on the font.
    EXPECT_GT(litPixels(px, 110, 225, 210, 255), 50);
    // Looks at the full-width bands above and below the box; the strips to its left and right are
    // not checked.
    EXPECT_EQ(litPixels(px, 0, 0, 320, 225) + litPixels(px, 0, 255, 320, 480), 0);
    for (int y = 225; y < 255; ++y)
        for (int x = 110; x < 210; ++x) {
            // Smoothed glyph edges over black may darken the red, but a pure red tint must never
            // add green or blue.
            Color4B c = pixelAt(px, x, y);
            EXPECT_EQ(c.g, 0);
            EXPECT_EQ(c.b, 0);
        }

    // Fully transparent: nothing shows.
    label->setOpacity(0);
    renderer->beginFrame(kBlack);
    label->visit(*renderer, Affine{});
    renderer->endFrame();
    EXPECT_EQ(litPixels(renderer->readPixels(), 0, 0, 320, 480), 0);
}

TEST(ServicesDrawing, EditBoxShowsTypingOnlyWhileOpenEvenWhenInvisible) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    eng::RefPtr<eng::TextEditBox> box = eng::TextEditBox::create(eng::Size(212, 32));
    // Scene y runs upwards on a 480-high screen, so the centre lands at UI y 480 - 380 = 100. Half
    // of 212 x 32 on each side gives the rectangle.
    box->setPosition(160, 380); // UI rectangle x 54..266, y 84..116
    box->setVisible(false);
    auto frame = [&] {
        renderer->beginFrame(kBlack);
        box->visit(*renderer, Affine{});
        renderer->endFrame();
        return renderer->readPixels();
    };
    // A box that has not been opened draws nothing.
    EXPECT_EQ(litPixels(frame(), 0, 0, 320, 480), 0);

    box->open();
    box->handleTextInput("Kai");
    auto px = frame();
    // More than half of the 6784 pixels must be lit, which text alone would hardly reach.
    EXPECT_GT(litPixels(px, 54, 84, 266, 116), 212 * 32 / 2); // the field's backdrop
    // The bands stop four rows short of the field, at 80 and 120, so drawing right at its edge is
    // tolerated.
    EXPECT_EQ(litPixels(px, 0, 0, 320, 80) + litPixels(px, 0, 120, 320, 480), 0);
    int dark = 0; // the black text on the backdrop
    for (int y = 84; y < 116; ++y)
        for (int x = 54; x < 266; ++x)
            if (pixelAt(px, x, y).r < 100) ++dark;
    EXPECT_GT(dark, 10);

    box->close();
    EXPECT_EQ(litPixels(frame(), 0, 0, 320, 480), 0);
}

} // namespace
