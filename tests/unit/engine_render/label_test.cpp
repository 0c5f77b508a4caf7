/*
 * Checks bitmap-font text from the font file up to drawn pixels. The parser and the UTF-8 decoder
 * are tested on strings alone, while the label tests load test_font.fnt and its page picture
 * through a fixture that points the shared FileUtils at the test data. Expected label sizes and
 * glyph positions follow from that font's metrics: line height 10, an advance of 6 for A, B and V,
 * 4 for 'i', and a kerning of -2 for A followed by V. Changing the fixture font therefore means
 * reworking the numbers in the layout and drawing tests too.
 */
#include "engine_render/RenderTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/scene/LabelBMFont.h"

#include <gtest/gtest.h>
#include <memory>

using namespace eng;
using namespace render_test;

namespace {

// EXPECT is used because gtest's ASSERT macros can't stand in a function that returns a value. A
// failed read is recorded and the caller goes on with whatever text holds.
std::string ReadFixture(const std::string& name) {
    std::string text;
    EXPECT_TRUE(FileUtils::instance().getFileData(DataDir() + "/" + name, text));
    return text;
}

TEST(BMFontParse, ReadsTheFixture) {
    BMFontConfig font;
    std::string error;
    ASSERT_TRUE(BMFontConfig::parse(ReadFixture("test_font.fnt"), font, &error)) << error;
    EXPECT_EQ(10, font.lineHeight);
    EXPECT_EQ(8, font.base);
    EXPECT_EQ(32, font.scaleW);
    EXPECT_EQ(16, font.scaleH);
    EXPECT_EQ("test_font.png", font.pageFile);
    // The count is asserted first because at() below throws on a missing key, which would end the
    // test with an exception instead of a readable mismatch.
    ASSERT_EQ(6u, font.glyphs.size());
    const BMFontGlyph& i = font.glyphs.at('i');
    EXPECT_EQ(18, i.x);
    EXPECT_EQ(0, i.y);
    EXPECT_EQ(2, i.width);
    EXPECT_EQ(8, i.height);
    EXPECT_EQ(1, i.xoffset);
    EXPECT_EQ(1, i.yoffset);
    EXPECT_EQ(4, i.xadvance);
    // Glyphs are keyed by code point, not by UTF-8 byte: 233 is U+00E9, which a label's text
    // spells as the two bytes C3 A9.
    EXPECT_EQ(1u, font.glyphs.count(233));
    ASSERT_EQ(1u, font.kernings.size());
    // A kerning key holds the first character in the upper 32 bits and the second in the lower, so
    // A-V and V-A are different entries. The cast must come before the shift, as shifting a 32-bit
    // value by 32 is undefined.
    EXPECT_EQ(-2, font.kernings.at((uint64_t('A') << 32) | 'V'));
}

TEST(BMFontParse, ToleratesLayoutVariations) {
    // CRLF line endings, tabs, blank lines, unknown tags and keys, a page name with spaces.
    const std::string text = "info face=\"X\" size=8 padding=0,0,0,0\r\n"
                             "\r\n"
                             "common\tlineHeight=12 base=9 scaleW=8 scaleH=8 pages=1 extra=7\r\n"
                             "page id=0 file=\"my font.png\"\r\n"
                             "chars count=1\r\n"
                             "char id=65 x=1 y=2 width=3 height=4 xadvance=5\r\n"
                             "char id=66 x=4 y=4 width=4 height=4 xadvance=5\r\n" // the page's corner
                             "something new=1\r\n";
    // The second glyph ends at 4 + 4 = 8 in both directions, exactly the 8 x 8 page size, so a
    // bounds check must refuse only what goes beyond the edge.
    BMFontConfig font;
    std::string error;
    ASSERT_TRUE(BMFontConfig::parse(text, font, &error)) << error;
    EXPECT_EQ(12, font.lineHeight);
    EXPECT_EQ("my font.png", font.pageFile);
    // The char lines give no xoffset, and that reads as 0. Width is different: leaving it out is
    // an error in the malformed cases.
    EXPECT_EQ(0, font.glyphs.at('A').xoffset);
    EXPECT_EQ(5, font.glyphs.at('A').xadvance);
}

// The shared pieces below are well formed, so a case built from them fails for the defect it
// names. The edge cases depend on the 64 x 32 page: 60 + 5 = 65 passes the right edge and 30 + 8 =
// 38 the bottom. In the shrunk page, 20 + 8 = 28 fits the first height of 32 but not the later 16,
// so a second common line can't invalidate glyphs already read.
TEST(BMFontParse, RejectsMalformedFiles) {
    const std::string common = "common lineHeight=10 base=8 scaleW=64 scaleH=32\n";
    const std::string head = "info face=\"X\"\n" + common + "page id=0 file=\"f.png\"\n";
    const std::string glyph = "char id=65 x=0 y=0 width=5 height=8 xadvance=6\n";
    struct Case {
        const char* what;
        // A std::string rather than a C string, because the binary case contains zero bytes; its
        // explicit length of 7 keeps them from cutting the text short.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary format", std::string("BMF\3\0\0\0", 7)},
        {"not a font", "hello world\n"},
        {"no common line", "info face=\"X\"\npage id=0 file=\"f.png\"\n" + glyph},
        {"zero line height",
         "common lineHeight=0 base=8 scaleW=64 scaleH=32\npage id=0 file=\"f.png\"\n" + glyph},
        {"unterminated quote", "info face=\"X\n" + common + "page id=0 file=\"f.png\"\n" + glyph},
        {"word for a number", head + "char id=65 x=0 y=0 width=five height=8 xadvance=6\n"},
        {"number with junk", head + "char id=65 x=0 y=0 width=5px height=8 xadvance=6\n"},
        {"huge number", head + "char id=65 x=99999999999 y=0 width=5 height=8 xadvance=6\n"},
        {"negative width", head + "char id=65 x=0 y=0 width=-5 height=8 xadvance=6\n"},
        {"missing field", head + "char id=65 x=0 y=0 height=8 xadvance=6\n"},
        {"key without value", head + "char id=65 x y=0 width=5 height=8 xadvance=6\n"},
        {"no page", common + glyph},
        {"page outside the folder", common + "page id=0 file=\"../f.png\"\n" + glyph},
        {"no glyphs", head},
        {"bad kerning", head + glyph + "kerning first=65 second=x amount=1\n"},
        {"no page size", "common lineHeight=10 base=8\npage id=0 file=\"f.png\"\n" + glyph},
        {"negative page width",
         "common lineHeight=10 base=8 scaleW=-32 scaleH=16\npage id=0 file=\"f.png\"\n" + glyph},
        {"zero page height",
         "common lineHeight=10 base=8 scaleW=32 scaleH=0\npage id=0 file=\"f.png\"\n" + glyph},
        {"glyph past the right edge", head + "char id=65 x=60 y=0 width=5 height=8 xadvance=6\n"},
        {"glyph past the bottom edge", head + "char id=65 x=0 y=30 width=5 height=8 xadvance=6\n"},
        {"glyph before the page size", "page id=0 file=\"f.png\"\n" + glyph + common},
        {"page shrunk under a glyph", head + "char id=65 x=0 y=20 width=5 height=8 xadvance=6\n" +
                                          "common lineHeight=10 base=8 scaleW=64 scaleH=16\n"},
    };
    for (const Case& c : cases) {
        BMFontConfig font;
        std::string error;
        EXPECT_FALSE(BMFontConfig::parse(c.text, font, &error)) << c.what;
        // Failure must also come with a message, since callers print it to say why a font was
        // refused.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A bad sequence yields one U+FFFD however many bytes it spans, as the three-byte surrogate shows.
// For a good one, E3 81 82 carries the bits 3, 1 and 2, giving 0x3000 + 0x40 + 2 = 0x3042. The
// literals before "A" are split because A is a hex digit and would otherwise be read as part of
// the escape.
TEST(Utf8, DecodesAndReplacesBadBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE3\x81\x82", {0x3042}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF"
         "A",
         {0xFFFD, 'A'}},
        {"\xC3"
         "A",
         {0xFFFD, 'A'}},                // truncated: the next character survives
        {"\xE3\x81", {0xFFFD}},         // truncated at the end
        {"\xC0\xAF", {0xFFFD}},         // overlong '/'
        {"\xED\xA0\x80", {0xFFFD}},     // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD}}, // past U+10FFFF
        {"\x80", {0xFFFD}},             // a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, DecodeUtf8(c.text)) << c.text;
}

class LabelTest : public ::testing::Test {
protected:
    // The resource directory belongs to the shared FileUtils, so the old value is kept and put
    // back; otherwise later tests in the same process would look for their files here.
    void SetUp() override {
        previous_ = FileUtils::instance().getResourceDirectory();
        FileUtils::instance().setResourceDirectory(DataDir());
    }
    // The pool is drained before the texture cache is emptied, so that labels waiting in it are
    // released first and no texture carries over into the next test.
    void TearDown() override {
        AutoreleasePool::drain();
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().setResourceDirectory(previous_);
    }
    static RefPtr<LabelBMFont> make(const std::string& text, float width = LabelBMFont::kAutomaticWidth,
                                    TextAlignment alignment = TextAlignment::Left) {
        return LabelBMFont::create(text, "test_font.fnt", width, alignment);
    }
    std::string previous_;
};

// Width is the sum of advances plus kerning, so "AV" is 6 + 6 - 2 = 10. Height is 10 per line: a
// trailing newline opens a second, empty line, and an empty string still takes one.
TEST_F(LabelTest, SizesItsBoxFromTheText) {
    struct Case {
        std::string text;
        Size size;
    } cases[] = {
        {"A", Size(6, 10)},          {"AB", Size(12, 10)},    {"AV", Size(10, 10)}, // kerned pair
        {"VA", Size(12, 10)},                                                       // the kerning is one-way
        {"A?B", Size(12, 10)},                                // '?' is not in the font: skipped
        {"A B", Size(16, 10)},                                // a space advances without a picture
        {"\xC3\xA9i", Size(10, 10)}, {"AB\nA", Size(12, 20)}, // the longest line wins
        {"A\n", Size(6, 20)},        {"", Size(0, 10)},
    };
    for (const Case& c : cases) {
        RefPtr<LabelBMFont> label = make(c.text);
        EXPECT_EQ(c.size, label->getContentSize()) << c.text;
    }
    RefPtr<LabelBMFont> label = make("AB");
    EXPECT_EQ(Vec2(0.5f, 0.5f), label->getAnchorPoint());
    EXPECT_NE(nullptr, label->getTexture());
    // A new string must resize the box at once, without a frame or a visit: four advances of 6
    // make 24.
    label->setString("ABAB");
    EXPECT_EQ(Size(24, 10), label->getContentSize());
}

TEST_F(LabelTest, PlacesGlyphsByOffsetsFromTheLineTop) {
    RefPtr<LabelBMFont> label = make("Ai\nB");
    // Rectangles are in label space with y pointing up, one for each drawn glyph and none for the
    // newline. An 8-high glyph with yoffset 1 has its bottom at 20 - 1 - 8 = 11 on line one and at
    // 10 - 1 - 8 = 1 on line two, where the pen starts again at x 0.
    const std::vector<Rect> rects = label->getGlyphRects();
    ASSERT_EQ(3u, rects.size());
    // Box 10 x 20: line one's top is y 20, line two's y 10; glyphs hang 1 below the top.
    EXPECT_EQ(Rect(0, 11, 5, 8), rects[0]);
    EXPECT_EQ(Rect(7, 11, 2, 8), rects[1]); // 'i': pen 6 plus xoffset 1
    EXPECT_EQ(Rect(0, 1, 5, 8), rects[2]);
}

TEST_F(LabelTest, AlignsLinesInsideTheWidth) {
    // Lines of 12 and 6 points.
    struct Case {
        float width;
        TextAlignment alignment;
        // With automatic width the box is as wide as the longest line, so only the shorter line
        // moves: centred, it starts at (12 - 6) / 2 = 3.
        float firstX, secondX, boxWidth;
    } cases[] = {
        {LabelBMFont::kAutomaticWidth, TextAlignment::Left, 0, 0, 12},
        {LabelBMFont::kAutomaticWidth, TextAlignment::Center, 0, 3, 12},
        {LabelBMFont::kAutomaticWidth, TextAlignment::Right, 0, 6, 12},
        {31, TextAlignment::Left, 0, 0, 31},
        {31, TextAlignment::Center, 9, 12, 31}, // whole points: (31 - 12) / 2 rounds down
        {31, TextAlignment::Right, 19, 25, 31},
    };
    for (const Case& c : cases) {
        RefPtr<LabelBMFont> label = make("AB\nA", c.width, c.alignment);
        const auto rects = label->getGlyphRects();
        ASSERT_EQ(3u, rects.size());
        EXPECT_EQ(c.firstX, rects[0].origin.x) << int(c.alignment) << " " << c.width;
        // Index 2 is the A of the second line, as the first line supplies rectangles 0 and 1.
        EXPECT_EQ(c.secondX, rects[2].origin.x) << int(c.alignment) << " " << c.width;
        EXPECT_EQ(c.boxWidth, label->getContentSize().width);
    }
    RefPtr<LabelBMFont> label = make("AB\nA");
    // Each setter has to lay the text out again by itself. Right-aligned, the 6-wide line starts
    // at 12 - 6 = 6, then at 20 - 6 = 14 once the width is 20.
    label->setAlignment(TextAlignment::Right);
    EXPECT_EQ(6, label->getGlyphRects()[2].origin.x);
    label->setWidth(20);
    EXPECT_EQ(14, label->getGlyphRects()[2].origin.x);
}

// Compares the handles that load returns, so a second parse giving equal contents would still
// fail. The relative name and the full path must lead to the same entry.
TEST_F(LabelTest, FontsAreParsedOncePerFile) {
    auto first = BMFontConfig::load("test_font.fnt");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, BMFontConfig::load("test_font.fnt"));
    EXPECT_EQ(first, BMFontConfig::load(DataDir() + "/test_font.fnt"));
}

// A font that can't be used still gives a label object that can be changed and visited; it just
// has no texture, glyphs or size. Its size is 0 x 0, unlike an empty string in a working font,
// which keeps the line height.
TEST_F(LabelTest, MissingOrCorruptFontsGiveEmptyLabels) {
    QuietLog quiet;
    for (const char* file : {"no_such_font.fnt", "broken.fnt", "test_font.png"}) {
        RefPtr<LabelBMFont> label = LabelBMFont::create("AB", file);
        ASSERT_TRUE(label) << file;
        EXPECT_EQ(nullptr, label->getTexture()) << file;
        EXPECT_EQ(Size(), label->getContentSize()) << file;
        EXPECT_TRUE(label->getGlyphRects().empty()) << file;
        label->setString("ABC");
        // The string is kept even though nothing can be laid out from it.
        EXPECT_EQ("ABC", label->getString());
        std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
        renderer->beginFrame(kBlack);
        label->visit(*renderer, Affine{});
        renderer->endFrame();
        EXPECT_EQ(0, renderer->drawCalls());
    }
}

TEST_F(LabelTest, DrawsGlyphPicturesWithColourAndOpacity) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    RefPtr<LabelBMFont> label = make("AB");
    // Smoothing would mix neighbouring texels into the glyph edges, and the checks below compare
    // exact colours. Setting it once is enough, as both labels draw from this texture.
    label->getTexture()->setAliasTexParameters();
    label->setAnchorPoint(Vec2(0, 0));
    // The screen is 480 high and its rows count from the top, so the box from y 400 to 410 lands
    // on rows 70 to 80.
    label->setPosition(Vec2(10, 400)); // box x 10..22, screen y 70..80; glyphs at y 71..79
    RefPtr<LabelBMFont> tinted = make("i");
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setPosition(Vec2(40, 400)); // the white 'i' at x 41..43
    tinted->setColor(Color3B{0, 255, 255});

    renderer->beginFrame(kBlack);
    label->visit(*renderer, Affine{});
    tinted->visit(*renderer, Affine{});
    renderer->endFrame();
    EXPECT_EQ(1, renderer->drawCalls()); // both labels share the page texture
    const auto pixels = renderer->readPixels();
    EXPECT_EQ(kRed, PixelAt(pixels, 320, 10, 71));
    // The last pixel of the A: 10 + 5 - 1 across and 71 + 8 - 1 down.
    EXPECT_EQ(kRed, PixelAt(pixels, 320, 14, 78));
    EXPECT_EQ(kBlack, PixelAt(pixels, 320, 15, 75)); // the gap between A and B
    EXPECT_EQ(kGreen, PixelAt(pixels, 320, 16, 75));
    EXPECT_EQ(kBlack, PixelAt(pixels, 320, 12, 70)); // the line's top row is empty
    // The tint multiplies the glyph's white, leaving no red. Two columns further on, x 43 is
    // already outside the 2-wide 'i'.
    EXPECT_EQ((Color4B{0, 255, 255, 255}), PixelAt(pixels, 320, 41, 75));
    EXPECT_EQ(kBlack, PixelAt(pixels, 320, 43, 75));
}

} // namespace
