// The desktop's own texts against the string tables the game ships: the English in the code is the
// table's, and every Japanese form keeps the line count (the help's two columns match line for line).
#include "front/DesktopTexts.h"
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
