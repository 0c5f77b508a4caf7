// The desktop's own texts against the string tables the game ships: the English in the code is the
// table's, and every Japanese form keeps the line count (the help's two columns match line for line).
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/LabelBMFont.h"
#include "front/DesktopOverlay.h"
#include "front/DesktopTexts.h"
#include "front/GameHooks.h"
#include "host/desktop/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DesktopTexts, TheTablesHoldEveryTextWithTheCodesEnglishAndAJapaneseFormOfAsManyLines) {
    LocalizedStrings strings;
    const std::string dir = std::string(MG_SOURCE_DIR) + "/assets/strings/";
    ASSERT_TRUE(strings.LoadFile(dir + "en.txt", "en"));
    ASSERT_TRUE(strings.LoadFile(dir + "ja.txt", "ja"));
    const int en = 1, ja = 0; // the tables' langCode
    for (const front::DesktopText& text : front::texts::kAll) {
        const auto english = strings.Lookup(text.key, en);
        const auto japanese = strings.Lookup(text.key, ja);
        ASSERT_TRUE(english && japanese) << text.key;
        EXPECT_EQ(*english, text.english) << text.key;
        EXPECT_NE(*japanese, *english) << text.key;
        EXPECT_EQ(std::count(japanese->begin(), japanese->end(), '\n'),
                  std::count(english->begin(), english->end(), '\n'))
            << text.key;
    }
}

// The F1 help in each language, laid out from the real font on the design screen: the Japanese, whose
// kanji need more than the font's 8 dots, is enlarged; the English stays at the font's size; both
// columns stay on the screen.
TEST(DesktopTexts, TheHelpIsEnlargedForJapaneseAndBothLanguagesFitTheScreen) {
    LocalizedStrings strings;
    const std::string dir = std::string(MG_SOURCE_DIR) + "/assets/strings/";
    ASSERT_TRUE(strings.LoadFile(dir + "en.txt", "en"));
    ASSERT_TRUE(strings.LoadFile(dir + "ja.txt", "ja"));
    const std::string previous = eng::FileUtils::instance().getResourceDirectory();
    eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
    const eng::Size screen(320, 480);
    const struct {
        int langCode;
        float scale;
    } cases[] = {{1, 1.0f}, {0, 1.5f}};
    for (const auto& c : cases) {
        front::GameHooks hooks;
        hooks.text = [&](const std::string& key) { return strings.Lookup(key, c.langCode).value_or(""); };
        front::InstallGameHooks(hooks);
        const auto help = front::DesktopOverlay::HelpText(front::KeyMap::Defaults());
        eng::LabelBMFont* keys = eng::LabelBMFont::create(help.keys, "dot_font.fnt");
        eng::LabelBMFont* actions = eng::LabelBMFont::create(help.actions, "dot_font.fnt");
        ASSERT_GT(actions->getContentSize().width, 0) << "no font in " << MG_TEST_ASSET_DIR;
        const auto place = front::DesktopOverlay::PlaceHelp(
            keys->getContentSize(), actions->getContentSize(),
            front::DesktopOverlay::HoldsFullWidth(help.keys + help.actions), screen);
        EXPECT_EQ(place.scale, c.scale) << c.langCode;
        for (const auto& [label, at] : {std::pair(keys, place.keys), std::pair(actions, place.actions)}) {
            const eng::Size size = label->getContentSize();
            EXPECT_GE(at.x, 0) << c.langCode;
            EXPECT_LE(at.x + size.width * place.scale, screen.width) << c.langCode;
            EXPECT_LE(at.y, screen.height) << c.langCode;
            EXPECT_GE(at.y - size.height * place.scale, 0) << c.langCode;
        }
        // The actions start clear of the widest key row (置く＋クリック: seven full-width glyphs).
        EXPECT_GT(place.actions.x, place.keys.x + 7 * 8 * place.scale) << c.langCode;
    }
    front::ResetGameHooks();
    eng::FileUtils::instance().setResourceDirectory(previous);
    eng::AutoreleasePool::drain();
}
