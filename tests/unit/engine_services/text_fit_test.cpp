#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/TextFit.h"
#include <gtest/gtest.h>

namespace {

// One point per character, two for kana and kanji: the cut must count characters, not bytes.
float FakeWidth(const std::string& text) {
    float width = 0;
    for (uint32_t cp : eng::DecodeUtf8(text)) width += cp >= 0x3000 && cp != 0x2026 ? 2 : 1;
    return width;
}

struct FitCase {
    const char* text;
    float width;
    const char* expected;
};

TEST(TextFit, CutsWholeCharactersAndEndsWithAnEllipsis) {
    const FitCase cases[] = {
        {"", 4, ""},
        {"Kai", 8, "Kai"},
        {"abcdefgh", 8, "abcdefgh"},               // exactly fits: left alone
        {"abcdefghi", 8, "abcdefg\xE2\x80\xA6"},   // one over: the ellipsis takes a place
        {"abcdef ghijk", 8, "abcdef\xE2\x80\xA6"}, // no space before the ellipsis
        {"ab\ncd", 8, "ab cd"},                    // one line, breaks become spaces
        {"abc", 0.5f, "\xE2\x80\xA6"},             // nothing fits beside it
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"}, // two-byte letters
        {"ねこねこねこ", 7, "ねこね\xE2\x80\xA6"}, // three-byte, two points wide each
        {"ねこabc", 4, "ね\xE2\x80\xA6"},          // a wide letter that would overshoot stays out
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, "\xF0\x9F\x98\x80\xE2\x80\xA6"}, // four-byte
    };
    for (const FitCase& c : cases) {
        const std::string fitted = eng::FitWithEllipsis(c.text, c.width, FakeWidth);
        EXPECT_EQ(fitted, c.expected) << "\"" << c.text << "\" in " << c.width;
        EXPECT_LE(FakeWidth(fitted), std::max(c.width, 1.0f)) << c.text;
    }
}

TEST(TextFit, LabelDrawsOneCutLineInsideItsBox) {
    const std::string name = "Wolfgang Amadeus the Magnificent";
    eng::LabelTTF* label = eng::LabelTTF::create(name, "Arial", 16, eng::Size(80, 18),
                                                 eng::TextAlignment::Left, eng::TextVAlignment::Center);
    ASSERT_NE(label, nullptr);
    label->setEllipsis(true);
    ASSERT_EQ(label->getLines().size(), 1u);
    const std::string& line = label->getLines()[0];
    EXPECT_EQ(line.substr(line.size() - 3), eng::kEllipsis);
    EXPECT_LT(line.size(), name.size());
    EXPECT_EQ(label->getString(), name) << "the label keeps the whole text";
    EXPECT_EQ(label->getContentSize(), eng::Size(80, 18));
    label->setString("Kai");
    ASSERT_EQ(label->getLines().size(), 1u);
    EXPECT_EQ(label->getLines()[0], "Kai");
    eng::AutoreleasePool::drain();
}

} // namespace
