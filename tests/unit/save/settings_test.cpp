#include "save/CSettings.h"

#include "app/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"
#include "save/ScrambleTable.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SaveHost : public HostBridge {
public:
    std::optional<std::string> LocalizedString(const std::string& key, int) override {
        if (key == "langCode") return std::string("1");
        return std::nullopt;
    }
    void CopySaveDataToSDCard(const std::string& path, const std::string& name) override {
        copiedOut.push_back(path + "|" + name);
    }
    std::vector<std::string> copiedOut;
};

// Every stored scalar field by key text.
const std::vector<std::string>& ScalarKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {"settingMusic",        "settingSound", "disableSendScore",
                                      "timeAppInfoDownload", "playCount",    "enablePopupAd",
                                      "room22CoinTotal"};
        for (int i = 0; i < 6; ++i) k.push_back("getRank" + std::to_string(i));
        k.push_back("bestClearTime");
        k.push_back("firstClearTime");
        for (int i = 0; i < 25; ++i) k.push_back("firstClearTimeRoom" + std::to_string(i));
        for (int i = 0; i < 3; ++i) k.push_back("bestClearTimeTop3" + std::to_string(i));
        for (const char* s :
             {"avatarInfo.type", "avatarInfo.accountID", "avatarInfo.friendID", "avatarInfo.nickName"})
            k.push_back(s);
        return k;
    }();
    return keys;
}

std::string Snapshot(const CSettings& s) {
    std::ostringstream out;
    for (const auto& key : ScalarKeys()) out << key << "=" << s.GetValueByKeyText(key).value_or("?") << "\n";
    for (const auto& id : s.avatarInfo.rankingFriendID) out << "friend " << id << "\n";
    for (const auto& c : s.avatarInfoCache)
        out << "cache " << c.type << " " << c.friendID << " " << c.nickName << "\n";
    for (const auto* list : {&s.scoreRankingInfo, &s.coinCountRankingInfo})
        for (const auto& r : *list)
            out << "rank " << r.avatarType << " " << r.score << " " << r.rank << " " << r.friendID << " "
                << r.nickName << "\n";
    return out.str();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void FillEveryField(CSettings& s) {
    s.settingMusic = false;
    s.settingSound = false;
    s.disableSendScore = true;
    s.timeAppInfoDownload = 1700000000;
    s.playCount = 12;
    s.enablePopupAd = true;
    s.room22CoinTotal = 9999999;
    for (int i = 0; i < 6; ++i) s.getRank[i] = 100 + i;
    s.bestClearTime = 123456;
    s.firstClearTime = 234567;
    for (int i = 0; i < 25; ++i) s.firstClearTimeRoom[i] = (i + 1) * 1001;
    s.bestClearTimeTop3[0] = 100;
    s.bestClearTimeTop3[1] = 200;
    s.bestClearTimeTop3[2] = -300;
    s.avatarInfo.type = 34;
    s.avatarInfo.accountID = "0123456789abcdef0123456789abcdef";
    s.avatarInfo.friendID = "4242424242";
    s.avatarInfo.nickName = "ニック☆Kai";
    s.avatarInfo.rankingFriendID = {"1111111111", "2222222222"};
    s.avatarInfoCache = {{3, "1111111111", "ともだち"}, {7, "2222222222", "Bo"}, {0, "3333333333", ""}};
    s.scoreRankingInfo = {{1, 30000, 1, "5555555555", "Ace"}, {2, 31000, 2, "6666666666", "Über"}};
    s.coinCountRankingInfo = {{4, 500, 1, "7777777777", "Coins"}};
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("mg_settings_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::remove_all(dir_);
        SetHostBridge(&host_);
        srand48(4242);
    }
    void TearDown() override {
        SetHostBridge(nullptr);
        fs::remove_all(dir_);
    }
    std::unique_ptr<CSettings> Loaded() {
        auto s = std::make_unique<CSettings>(dir_);
        s->Load();
        return s;
    }
    std::string File() const { return dir_ + "/UserDefault.xml"; }

    std::string dir_;
    SaveHost host_;
};

} // namespace

TEST(ScrambleTable, FollowsTheFixedRule) {
    for (int i = 0; i < 256; ++i) EXPECT_EQ(kSaveScrambleTable[i], 1 + ((i * 89 + 61) % 255)) << i;
}

TEST_F(SettingsTest, FirstLaunchWritesDefaultsAtOnce) {
    auto s = Loaded();
    EXPECT_TRUE(s->settingMusic);
    EXPECT_TRUE(s->settingSound);
    EXPECT_FALSE(s->disableSendScore);
    EXPECT_EQ(s->bestClearTime, 0);
    EXPECT_EQ(s->langCode, 1);
    EXPECT_GE(s->avatarInfo.type, 0);
    EXPECT_LE(s->avatarInfo.type, 34);
    ASSERT_TRUE(fs::exists(File()));
    eng::UserDefault raw(File());
    EXPECT_TRUE(raw.hasKey(CSettings::GetMD5String("keyCode")));
    for (const auto& key : ScalarKeys())
        EXPECT_TRUE(raw.hasKey(CSettings::GetMD5String(key) + "Check")) << key;
    ASSERT_EQ(host_.copiedOut.size(), 1u);
    EXPECT_EQ(host_.copiedOut[0], File() + "|UserDefault.xml");

    // The random avatar type was stored: the next launch reads it back.
    EXPECT_EQ(Loaded()->avatarInfo.type, s->avatarInfo.type);
}

TEST_F(SettingsTest, EveryFieldSurvivesSaveAndLoad) {
    auto s = Loaded();
    FillEveryField(*s);
    s->Save();
    auto back = Loaded();
    EXPECT_EQ(Snapshot(*back), Snapshot(*s));
    EXPECT_EQ(back->avatarInfo.nickName, "ニック☆Kai");
}

TEST_F(SettingsTest, TwoSavesDifferByteForByteAndLoadEqual) {
    auto s = Loaded();
    FillEveryField(*s);
    s->Save();
    std::string first = ReadAll(File());
    int firstKey = s->keyCode;
    for (int tries = 0; tries < 8 && s->keyCode == firstKey; ++tries) s->Save();
    ASSERT_NE(s->keyCode, firstKey);
    std::string second = ReadAll(File());
    EXPECT_NE(first, second);
    EXPECT_EQ(Snapshot(*Loaded()), Snapshot(*s));
}

TEST_F(SettingsTest, HandEditedValueCostsOnlyThatField) {
    auto s = Loaded();
    FillEveryField(*s);
    s->Save();
    {
        eng::UserDefault raw(File());
        std::string name = CSettings::GetMD5String("playCount");
        raw.setIntegerForKey(name, raw.getIntegerForKey(name) ^ 0x10);
        std::string nick = CSettings::GetMD5String("avatarInfo.nickName");
        std::string hex = raw.getStringForKey(nick);
        hex[0] = hex[0] == '0' ? '1' : '0';
        raw.setStringForKey(nick, hex);
        ASSERT_TRUE(raw.flush());
    }
    auto back = Loaded();
    EXPECT_EQ(back->playCount, 0);
    EXPECT_EQ(back->avatarInfo.nickName, "");
    back->playCount = s->playCount;
    back->avatarInfo.nickName = s->avatarInfo.nickName;
    EXPECT_EQ(Snapshot(*back), Snapshot(*s));
}

TEST_F(SettingsTest, StringEndsAtItsZeroByte) {
    auto s = Loaded();
    s->avatarInfo.nickName = std::string("ab\0cd", 5);
    s->Save();
    EXPECT_EQ(Loaded()->avatarInfo.nickName, "ab");
}

TEST_F(SettingsTest, ShrunkListLoadsAtItsNewLength) {
    auto s = Loaded();
    s->avatarInfoCache = {{1, "a", "A"}, {2, "b", "B"}, {3, "c", "C"}};
    s->Save();
    auto back = Loaded();
    EXPECT_EQ(back->avatarInfoCache.size(), 3u);
    back->Save();
    back->Save();
    EXPECT_EQ(Loaded()->avatarInfoCache.size(), 3u);

    back->avatarInfoCache.resize(1);
    back->avatarInfo.rankingFriendID = {"x", "y", "z"};
    back->Save();
    back->avatarInfo.rankingFriendID = {"x"};
    back->Save();
    // Stale entries are gone from the file, so no later key byte can bring them back.
    eng::UserDefault raw(File());
    EXPECT_FALSE(raw.hasKey(CSettings::GetMD5String("avatarInfoCache.type1")));
    EXPECT_FALSE(raw.hasKey(CSettings::GetMD5String("avatarInfo.rankingFriendID1") + "Check"));
    auto after = Loaded();
    EXPECT_EQ(after->avatarInfoCache.size(), 1u);
    EXPECT_EQ(after->avatarInfo.rankingFriendID, std::vector<std::string>{"x"});
}

TEST_F(SettingsTest, DeathAtAnyStepOfSaveLeavesOldOrNewSave) {
    // Steps 1-3 happen before the file is written (old save expected), 4-6 after (new save).
    for (int step = 1; step <= 6; ++step) {
        fs::remove_all(dir_);
        {
            auto s = Loaded();
            s->playCount = 1;
            s->avatarInfo.nickName = "old";
            s->Save();
            s->playCount = 2;
            s->avatarInfo.nickName = "new";
            s->SetSaveStepHookForTesting([step](int at) { return at < step; });
            s->Save();
        }
        auto back = Loaded();
        int expected = step < 4 ? 1 : 2;
        EXPECT_EQ(back->playCount, expected) << "died after step " << step;
        EXPECT_EQ(back->avatarInfo.nickName, expected == 1 ? "old" : "new") << "died after step " << step;
        EXPECT_FALSE(fs::exists(File() + ".bak")) << "after step " << step;
    }
}

TEST_F(SettingsTest, FailedFlushPutsThePreviousFileBack) {
    eng::SetLogQuiet(true);
    for (auto fault : {eng::UserDefault::FlushFault::Open, eng::UserDefault::FlushFault::Write,
                       eng::UserDefault::FlushFault::Rename}) {
        fs::remove_all(dir_);
        auto s = Loaded();
        s->playCount = 7;
        s->Save();
        s->store().setFlushFaultForTesting(fault);
        s->playCount = 8;
        s->Save();
        s->store().setFlushFaultForTesting(eng::UserDefault::FlushFault::None);
        EXPECT_EQ(Loaded()->playCount, 7);
        EXPECT_FALSE(fs::exists(File() + ".bak"));
    }
    eng::SetLogQuiet(false);
}

TEST_F(SettingsTest, DamagedFilesLoadAsDefaults) {
    eng::SetLogQuiet(true);
    auto good = Loaded();
    FillEveryField(*good);
    good->Save();
    const std::string whole = ReadAll(File());
    const std::vector<std::pair<const char*, std::string>> damage = {
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"not xml", "this is not a save file \x01\x02\xff"},
        {"empty", ""},
    };
    for (const auto& [what, content] : damage) {
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << content;
        auto s = Loaded();
        EXPECT_EQ(s->playCount, 0) << what;
        EXPECT_TRUE(s->settingMusic) << what;
        EXPECT_TRUE(s->avatarInfoCache.empty()) << what;
    }
    fs::remove(File());
    EXPECT_EQ(Loaded()->bestClearTime, 0);
    eng::SetLogQuiet(false);
}

TEST_F(SettingsTest, KeyByteOutsideTheTableFailsEveryField) {
    auto s = Loaded();
    s->playCount = 5;
    s->Save();
    {
        eng::UserDefault raw(File());
        raw.setIntegerForKey(CSettings::GetMD5String("keyCode"), 999);
        ASSERT_TRUE(raw.flush());
    }
    EXPECT_EQ(Loaded()->playCount, 0);
}

TEST(CSettingsBestTime, UpdateBestClearTime) {
    struct Case {
        int best, top[3], time;
        int wantBest, wantTop[3];
    };
    const Case cases[] = {
        {50, {50, 100, 200}, 100, 50, {50, 100, 200}}, {0, {0, 0, 0}, 300, 300, {300, 0, 0}},
        {100, {100, 0, 0}, 50, 50, {50, 100, 0}},      {0, {0, 0, 0}, 500, 500, {500, 0, 0}},
        {400, {400, 0, 0}, 500, 400, {400, 500, 0}},   {50, {50, 100, 200}, 10, 10, {10, 50, 100}},
        {50, {50, 100, 200}, 300, 50, {50, 100, 200}},
    };
    for (const auto& c : cases) {
        CSettings s(fs::temp_directory_path().string() + "/mg_best_unused");
        s.bestClearTime = c.best;
        std::copy(c.top, c.top + 3, s.bestClearTimeTop3);
        s.UpdateBestClearTime(c.time);
        EXPECT_EQ(s.bestClearTime, c.wantBest) << c.best << " with " << c.time;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.bestClearTimeTop3[i], c.wantTop[i]) << "slot " << i << ", time " << c.time;
    }
    fs::remove_all(fs::temp_directory_path() / "mg_best_unused");
}

TEST(CSettingsQueries, FriendsAndAvatarCache) {
    CSettings s(fs::temp_directory_path().string() + "/mg_query_unused");
    s.avatarInfo.rankingFriendID = {"111", "222"};
    EXPECT_TRUE(s.IsRankingFriendID("222"));
    EXPECT_FALSE(s.IsRankingFriendID("22"));
    EXPECT_FALSE(s.IsRankingFriendID(""));
    EXPECT_FALSE(s.IsRankingFriendID(nullptr));
    s.UpdateAvatarInfoCache(3, "111", "A");
    s.UpdateAvatarInfoCache(4, "111", "B");
    ASSERT_EQ(s.avatarInfoCache.size(), 1u);
    EXPECT_EQ(s.GetAvatarInfoCache("111")->nickName, "B");
    EXPECT_EQ(s.GetAvatarInfoCache(nullptr), nullptr);
    EXPECT_TRUE(s.SetValueByKeyText("firstClearTimeRoom3", "1234"));
    EXPECT_EQ(s.firstClearTimeRoom[3], 1234);
    EXPECT_TRUE(s.SetValueByKeyText("avatarInfo.nickName", "Kai Lee"));
    EXPECT_EQ(s.GetValueByKeyText("avatarInfo.nickName"), "Kai Lee");
    EXPECT_TRUE(s.SetValueByKeyText("settingMusic", "0"));
    EXPECT_EQ(s.GetValueByKeyText("settingMusic"), "0");
    EXPECT_FALSE(s.SetValueByKeyText("playCount", "12x"));
    EXPECT_FALSE(s.SetValueByKeyText("noSuchKey", "1"));
    EXPECT_STREQ(CSettings::PathFindFileName("/a/b/UserDefault.xml"), "UserDefault.xml");
    EXPECT_EQ(CSettings::PathFindFileName("plain"), nullptr);
    fs::remove_all(fs::temp_directory_path() / "mg_query_unused");
}

// List entries answer by their key texts; an index past the end, or one the save never writes, answers
// nothing, so a script's check cannot pass on a missing entry.
TEST(CSettingsQueries, ListEntriesByKeyText) {
    CSettings s(fs::temp_directory_path().string() + "/mg_list_keys_unused");
    s.avatarInfo.rankingFriendID = {"1111111111", "2222222222"};
    s.avatarInfoCache = {{5, "3333333333", "Mia"}};
    s.scoreRankingInfo = {{1, 6000, 1, "1111111111", "Kai"}, {2, 7000, 2, "4444444444", "Lu"}};
    s.coinCountRankingInfo = {{9, 42, 1, "5555555555", "Ada"}};
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"avatarInfo.rankingFriendID0", "1111111111"},
        {"avatarInfo.rankingFriendID1", "2222222222"},
        {"avatarInfo.rankingFriendID2", std::nullopt},
        {"avatarInfoCache.type0", "5"},
        {"avatarInfoCache.friendID0", "3333333333"},
        {"avatarInfoCache.nickName0", "Mia"},
        {"avatarInfoCache.nickName1", std::nullopt},
        {"scoreRankingInfo.avatarType1", "2"},
        {"scoreRankingInfo.score1", "7000"},
        {"scoreRankingInfo.rank1", "2"},
        {"scoreRankingInfo.friendID1", "4444444444"},
        {"scoreRankingInfo.nickName0", "Kai"},
        {"scoreRankingInfo.score2", std::nullopt},
        {"coinCountRankingInfo.avatarType0", "9"},
        {"coinCountRankingInfo.score0", "42"},
        {"coinCountRankingInfo.rank0", "1"},
        {"coinCountRankingInfo.friendID0", "5555555555"},
        {"coinCountRankingInfo.nickName0", "Ada"},
        {"coinCountRankingInfo.nickName1", std::nullopt},
        // Not key texts the save writes.
        {"avatarInfo.rankingFriendID", std::nullopt},
        {"avatarInfo.rankingFriendID01", std::nullopt},
        {"avatarInfo.rankingFriendID+1", std::nullopt},
        {"avatarInfo.rankingFriendID-1", std::nullopt},
        {"avatarInfo.rankingFriendID0x", std::nullopt},
        {"avatarInfo.rankingFriendID99999999999999999999999", std::nullopt},
        {"scoreRankingInfo.name0", std::nullopt},
        {"avatarInfoCache.0", std::nullopt},
    };
    for (const auto& [key, want] : cases) EXPECT_EQ(s.GetValueByKeyText(key), want) << key;
    // Scalars still come first.
    s.avatarInfo.nickName = "Kai";
    EXPECT_EQ(s.GetValueByKeyText("avatarInfo.nickName"), "Kai");
    s.scoreRankingInfo.clear();
    EXPECT_EQ(s.GetValueByKeyText("scoreRankingInfo.score0"), std::nullopt);
    fs::remove_all(fs::temp_directory_path() / "mg_list_keys_unused");
}
