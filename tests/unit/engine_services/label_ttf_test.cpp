/*
 * Renders labels and judges them by measured ink, content size and line lists rather than by
 * stored images, so small differences in glyph shape do not matter. Labels are created as raw
 * pointers that the tests never release; TearDown drains the autorelease pool instead. The first
 * fixture draws with system fonts. The second switches on a pixel font and another resource
 * directory, both shared by the whole process, and resets them afterwards.
 */
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LabelTTF.h"
#include <gtest/gtest.h>

using eng::LabelTTF;
using eng::Size;
using eng::TextAlignment;
using eng::TextVAlignment;

namespace {

// The bounding box of the opaque pixels of the label's texture: minX, minY, maxX, maxY (top row 0).
std::array<int, 4> inkBox(const LabelTTF* label) {
    // The label must have a texture, so tests whose label may lack one check that first.
    const eng::Texture2D* t = label->getTexture();
    // The box starts inside out, so the first inked pixel sets all four edges. With no ink the
    // maxima stay at -1, which is how a caller can tell that nothing was drawn.
    std::array<int, 4> box{t->getPixelsWide(), t->getPixelsHigh(), -1, -1};
    // Pixels are four bytes with alpha last: at width 10, pixel (2, 1) has its alpha at (1 * 10 +
    // 2) * 4 + 3 = 51. The threshold of 128 leaves out faint anti-aliased edges.
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x)
            if (t->pixels()[(static_cast<size_t>(y) * t->getPixelsWide() + x) * 4 + 3] > 128) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

// Puts wrapped lines back together, the separator only between them, so that a comparison with the
// source text shows whether wrapping lost or added anything.
std::string joined(const std::vector<std::string>& lines, const char* sep) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? sep : "") + lines[i];
    return out;
}

class LabelTTFTest : public ::testing::Test {
protected:
    void TearDown() override { eng::AutoreleasePool::drain(); }
};

TEST_F(LabelTTFTest, ArialIsLiberationSansAndJapaneseTextGetsACjkFont) {
    EXPECT_NE(LabelTTF::fontPathFor("Arial", false).find("LiberationSans-Regular"), std::string::npos);
    // Which CJK font is found is left open; it only has to exist.
    std::string cjk = LabelTTF::fontPathFor("Arial", true);
    EXPECT_FALSE(cjk.empty());
    EXPECT_TRUE(LabelTTF::containsJapanese("スコア送信しない"));
    // Japanese characters among Latin ones are enough to count.
    EXPECT_TRUE(LabelTTF::containsJapanese("Kai 日本"));
    EXPECT_FALSE(LabelTTF::containsJapanese("Kai"));

    LabelTTF* label = LabelTTF::create("スコア送信しない", "Arial", 16, Size(198, 18), TextAlignment::Right,
                                       TextVAlignment::Center);
    ASSERT_NE(label->getTexture(), nullptr);
    // With a box given, the label takes the size of the box, not of its text.
    EXPECT_EQ(label->getContentSize(), Size(198, 18));
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_GE(inkBox(label)[2], 0) << "nothing was drawn";
}

TEST_F(LabelTTFTest, WithoutABoxTheLabelFitsItsText) {
    LabelTTF* label = LabelTTF::create("Hello", "Arial", 20);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_GT(label->getContentSize().width, 20);
    EXPECT_GT(label->getContentSize().height, 15);
    // Read before setString(), which must lay the label out again at once: the new width is
    // checked without any drawing in between.
    float narrow = label->getContentSize().width;
    label->setString("Hello, world");
    EXPECT_GT(label->getContentSize().width, narrow);
    EXPECT_EQ(label->getString(), "Hello, world");
}

TEST_F(LabelTTFTest, TextWrapsInsideTheBoxWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    LabelTTF* label =
        LabelTTF::create(text, "Arial", 16, Size(90, 120), TextAlignment::Left, TextVAlignment::Top);
    ASSERT_GT(label->getLines().size(), 2u);
    // The spaces at which lines break are not part of the lines, so joining with a space has to
    // restore the text.
    EXPECT_EQ(joined(label->getLines(), " "), text);
    EXPECT_LE(inkBox(label)[2], 90);

    // Japanese has no spaces: lines break between characters.
    const std::string japanese = "スコア送信しないスコア送信しない";
    LabelTTF* jp =
        LabelTTF::create(japanese, "Arial", 16, Size(60, 120), TextAlignment::Left, TextVAlignment::Top);
    ASSERT_GT(jp->getLines().size(), 2u);
    EXPECT_EQ(joined(jp->getLines(), ""), japanese);

    // Explicit new lines are kept.
    LabelTTF* two = LabelTTF::create("one\ntwo", "Arial", 16, Size(200, 60));
    EXPECT_EQ(two->getLines(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LabelTTFTest, AlignmentPlacesTheTextInItsBox) {
    struct Case {
        TextAlignment h;
        TextVAlignment v;
    };
    const Size box(120, 60);
    // Draws the same two letters in the same box, so only the alignment can move the ink.
    auto ink = [&](Case c) { return inkBox(LabelTTF::create("Ab", "Arial", 16, box, c.h, c.v)); };
    auto left = ink({TextAlignment::Left, TextVAlignment::Top});
    auto centre = ink({TextAlignment::Center, TextVAlignment::Center});
    auto right = ink({TextAlignment::Right, TextVAlignment::Bottom});

    // Rows count from the top, so Top means a small minY and Bottom a large maxY. The bounds leave
    // room for the blank space around glyphs.
    EXPECT_LT(left[0], 4);
    EXPECT_GT(right[2], 120 - 5);
    EXPECT_NEAR((centre[0] + centre[2]) / 2.0, 60, 4);
    EXPECT_LT(left[1], 10);
    EXPECT_GT(right[3], 60 - 10);
    // The tolerance is wider than the horizontal one, because "Ab" has no descender and its ink
    // need not sit in the middle of its line.
    EXPECT_NEAR((centre[1] + centre[3]) / 2.0, 30, 6);
}

TEST_F(LabelTTFTest, GlyphsAreWhiteSoColourAndOpacityTintThem) {
    LabelTTF* label = LabelTTF::create("W", "Arial", 24);
    // Black and fully transparent on purpose: if either were baked into the texture, the pixels
    // below would not be white and opaque.
    label->setColor(eng::Color3B{0, 0, 0});
    label->setOpacity(0);
    const auto& px = label->getTexture()->pixels();
    bool sawInk = false;
    for (size_t i = 0; i < px.size(); i += 4) {
        // Only strongly inked pixels are compared; sawInk keeps the test from passing when there
        // are none.
        if (px[i + 3] < 200) continue;
        sawInk = true;
        EXPECT_EQ(px[i], 255);
        EXPECT_EQ(px[i + 1], 255);
        EXPECT_EQ(px[i + 2], 255);
    }
    EXPECT_TRUE(sawInk);
}

TEST_F(LabelTTFTest, MissingFontGivesAnEmptyLabel) {
    eng::SetLogQuiet(true);
    LabelTTF* label = LabelTTF::create("text", "no-such-font.ttf", 16, Size(100, 20));
    eng::SetLogQuiet(false);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getString(), "text");
    // A missing font costs the label only its picture: text and box size stay, so a layout that
    // relies on them holds.
    EXPECT_EQ(label->getContentSize(), Size(100, 20));
}

TEST_F(LabelTTFTest, EmptyTextHasNoTexture) {
    LabelTTF* label = LabelTTF::create("", "Arial", 16, Size(100, 20));
    EXPECT_EQ(label->getTexture(), nullptr);
    // The texture follows the text, so a label that starts out empty gains one on its first real
    // string.
    label->setString("now");
    EXPECT_NE(label->getTexture(), nullptr);
}

} // namespace

namespace {

// The system fonts drawn with the game's generated pixel font.
class PixelLabelTest : public LabelTTFTest {
protected:
    // The font is given by bare file name, so the resource directory is switched before it is set.
    // The old directory is saved for TearDown.
    void SetUp() override {
        previous_ = eng::FileUtils::instance().getResourceDirectory();
        eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
        LabelTTF::setPixelFont("dot_font.fnt");
    }
    // Both settings are process-wide and would leak into later tests. The base TearDown is called
    // by hand because this override replaces it, and it drains the labels.
    void TearDown() override {
        LabelTTF::setPixelFont("");
        eng::FileUtils::instance().setResourceDirectory(previous_);
        LabelTTFTest::TearDown();
    }
    std::string previous_;
};

} // namespace

TEST(PixelLabelScale, WholeMultiplesOfTheGlyphHeight) {
    // The expected scales are the nearest multiple with halves going down: 12 / 8 = 1.5 gives 1,
    // 13 / 8 = 1.625 gives 2, 20 / 8 = 2.5 gives 2. Size 4 still gets 1, as a scale of 0 would
    // draw nothing.
    const std::pair<float, int> cases[] = {{4, 1}, {12, 1}, {13, 2}, {16, 2}, {20, 2}, {21, 3}, {28, 3}};
    for (auto [size, scale] : cases) EXPECT_EQ(LabelTTF::pixelScaleFor(size, 8), scale) << size;
}

TEST_F(PixelLabelTest, SystemFontIsDrawnInWholePixelsWithoutAntiAliasing) {
    // 'H' is a pixel-font glyph of 7 ink rows: at size 16 each font pixel is 2 x 2.
    LabelTTF* latin = LabelTTF::create("H", "Arial", 16);
    ASSERT_NE(latin->getTexture(), nullptr);
    auto box = inkBox(latin);
    // The edges are inclusive, hence the + 1: 7 rows of 2 pixels make 14.
    EXPECT_EQ(box[3] - box[1] + 1, 14);
    EXPECT_EQ((box[2] - box[0] + 1) % 2, 0);

    // Kana of the texts come from the pixel font; Hangul (in no text) from the CJK font, on the
    // same line. Either way every pixel is fully inked or empty.
    LabelTTF* mixed = LabelTTF::create("ラン\xED\x95\x9C", "Arial", 16);
    LabelTTF* kana = LabelTTF::create("ラン", "Arial", 16);
    ASSERT_NE(mixed->getTexture(), nullptr);
    // The kana-only label is the baseline, so extra width, and ink beyond its right edge, can only
    // come from the Hangul character.
    EXPECT_GT(mixed->getContentSize().width, kana->getContentSize().width + 8);
    EXPECT_GT(inkBox(mixed)[2], kana->getContentSize().width + 4) << "the fallback character drew nothing";
    const eng::Texture2D* t = mixed->getTexture();
    for (size_t i = 0; i < static_cast<size_t>(t->getPixelsWide()) * t->getPixelsHigh(); ++i) {
        const uint8_t a = t->pixels()[i * 4 + 3];
        // Fatal, so a bad texture stops at its first wrong pixel instead of reporting each one.
        ASSERT_TRUE(a == 0 || a == 255) << "alpha " << int(a);
    }
    EXPECT_TRUE(t->isAliased());
}

TEST_F(PixelLabelTest, WrapsJapaneseInsideTheBoxInWholePixelLines) {
    const std::string text = "フレンドを追加するとここに表示されます。";
    LabelTTF* label = LabelTTF::create(text, "Arial", 16, Size(120, 0), TextAlignment::Left);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_GT(label->getLines().size(), 1u);
    EXPECT_EQ(joined(label->getLines(), ""), text);
    EXPECT_LT(inkBox(label)[2], 120);
    // Lines are 9 font pixels apart, so the wrapped block is a whole number of 2-point pixels high.
    EXPECT_EQ(static_cast<int>(label->getContentSize().height),
              static_cast<int>(label->getLines().size() - 1) * 18 + 16);
}

TEST_F(LabelTTFTest, JapaneseLinesNeverStartWithAClosingMarkNorEndWithAnOpeningOne) {
    // The box holds exactly the first ten characters; the eleventh does not fit.
    const std::string ten = "あいうえおかきくけこ";
    // The width is measured with the font in use, so the test holds whichever CJK font the system
    // has.
    LabelTTF* measure = LabelTTF::create(ten, "Arial", 16);
    const float width = measure->getContentSize().width;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The first case is the plain overflow. In the second the question mark may not start a line,
    // so it takes the tenth character down with it. In the last the opening bracket would fit as
    // the tenth character but moves down to what it opens.
    const Case cases[] = {
        {ten + "さ", {ten, "さ"}},
        {ten + "？", {"あいうえおかきくけ", "こ？"}},
        {ten + "ー", {"あいうえおかきくけ", "こー"}},
        {"あいうえおかきくけ「さ」", {"あいうえおかきくけ", "「さ」"}},
    };
    for (const auto& c : cases) {
        LabelTTF* label = LabelTTF::create(c.text, "Arial", 16, Size(width, 0), TextAlignment::Left);
        EXPECT_EQ(label->getLines(), c.lines) << c.text;
    }
}

TEST_F(PixelLabelTest, AMessageThatOverflowsItsBoxIsDrawnAtTheSmallerSize) {
    struct Case {
        const char* text;
        float width, height;
        float drawn;
    };
    // At size 16 lines are 18 apart and 16 high, so a height of 40 takes two (34) but not three
    // (52).
    const Case cases[] = {
        {"No scores yet", 272, 40, 16},                                   // fits at its size
        {"No connection. Try again when you are online.", 120, 40, 8},    // too many wrapped lines
        {"通信できません。オンラインで再度お試しください。", 120, 40, 8}, // the same in Japanese
        {"Loading...", 30, 40, 8},                                        // one word wider than the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelTTF* label = LabelTTF::create(c.text, "Arial", 16, Size(c.width, c.height));
        label->setSmallerSizeToFit(8);
        EXPECT_EQ(label->getDrawnFontSize(), c.drawn);
        // Shrinking affects only the drawn size; the requested one stays readable.
        EXPECT_EQ(label->getFontSize(), 16);
        ASSERT_NE(label->getTexture(), nullptr);
        if (c.drawn == 8) {
            EXPECT_LE(static_cast<int>(label->getLines().size() - 1) * 9 + 8, c.height);
        }
    }
}
