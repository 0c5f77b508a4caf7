#include "protocol/DownloadNames.h"

#include <gtest/gtest.h>

namespace {

// Names from downloaded lists become file names in the download directory.
TEST(DownloadNames, OnlyPlainNamesInsideTheFolderPass) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"app_icon_101.png", true},
        {"a-b_c.1", true},
        {".hidden", true},
        {"x.", true},
        {".", false}, // found by fuzzing: the folder itself
        {"..", false},
        {"a..b", false},
        {"a/b", false},
        {"", false},
        {"a b", false},
        {"é", false},
        {"a\\b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ads::IsSafeFileName(c.name), c.safe) << '"' << c.name << '"';
    EXPECT_TRUE(ads::IsSafeFileName(std::string(128, 'a')));
    EXPECT_FALSE(ads::IsSafeFileName(std::string(129, 'a')));
}

} // namespace
