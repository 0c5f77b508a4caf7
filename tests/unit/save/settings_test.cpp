/*
 * Checks that CSettings brings a player's progress through saving, loading and damage to the save
 * file. Most tests fill a CSettings, save it into a temporary folder, change the file or its
 * copies on disk, and load a fresh CSettings, so what they compare has come back from disk.
 * FillEveryField supplies known content and Snapshot flattens an object to text for the
 * comparison. The host handles the external copy: SaveHost only notes the mirror calls, while
 * MirrorHost really copies files both ways. The order save, damage, load matters, because loading
 * may itself set aside, restore or remove files. The last tests cover best times and access by key
 * text, mostly in memory.
 */
#include "save/CSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/UserDefault.h"
#include "save/ScrambleTable.h"
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Host without an external copy: it never restores anything and notes each mirror request as
// "path|name", so a test can count the saves that got as far as being mirrored. Its language code
// "1" is what the first-launch test expects back as langCode 1.
class SaveHost : public SettingsHost {
public:
    std::string LanguageCode() override { return "1"; }
    bool RestoreSaveCopy(const std::string&, const std::string&) override { return false; }
    void MirrorSave(const std::string& path, const std::string& name) override {
        copiedOut.push_back(path + "|" + name);
    }
    std::vector<std::string> copiedOut;
};

// Every stored scalar field by key text.
const std::vector<std::string>& ScalarKeys() {
    // Built on the first call and then shared, so the returned reference stays valid for the whole
    // run. It holds 49 key texts. A scalar missing here escapes Snapshot, the first-launch check
    // and the bit flips that go through CheckedKeys. keyCode is left out because it differs
    // between saves of equal content.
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
        k.push_back("hintsShown");
        k.push_back("settingMotion");
        return k;
    }();
    return keys;
}

// Two objects give the same text exactly when their listed scalars and their lists agree,
// including list lengths and order. A key text that CSettings does not answer shows as "?" instead
// of stopping the test. The key byte is not part of the text, so saves written under different
// keys still compare equal.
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

// Reads in binary mode so that byte-for-byte comparisons hold. A file that cannot be opened gives
// an empty string, the same as an empty file, so callers that care about the difference ask
// fs::exists as well.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values differ from the defaults, so a field that was not stored shows up after a load:
// settingMusic, for example, starts as true and is set to false here. Awkward content is included
// on purpose: a negative time, multi-byte names and an empty nickname. CheckedKeys relies on the
// list lengths 2, 3, 2 and 1, so change both together.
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
    s.hintsShown = "0120003";
    s.settingMotion = 2;
    s.avatarInfo.rankingFriendID = {"1111111111", "2222222222"};
    s.avatarInfoCache = {{3, "1111111111", "ともだち"}, {7, "2222222222", "Bo"}, {0, "3333333333", ""}};
    s.scoreRankingInfo = {{1, 30000, 1, "5555555555", "Ace"}, {2, 31000, 2, "6666666666", "Über"}};
    s.coinCountRankingInfo = {{4, 500, 1, "7777777777", "Coins"}};
}

class SettingsTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests running in parallel
    // processes do not share files. Leftovers of an earlier run with the same name are removed
    // first, and the fixed seed makes the random choices repeatable.
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("mg_settings_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::remove_all(dir_);
        eng::SeedRandom(4242);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call builds a new object, so nothing can survive in memory from the one that saved. It
    // uses the host that host_ points to at the time of the call. Loading is not read-only: it can
    // write a first save or move files about.
    std::unique_ptr<CSettings> Loaded() {
        auto s = std::make_unique<CSettings>(dir_, host_);
        s->Load();
        return s;
    }
    std::string File() const { return dir_ + "/UserDefault.xml"; }

    std::string dir_;
    SaveHost saveHost_;
    // Held as a pointer so that a derived fixture can put its own host in place before the first
    // Loaded().
    SettingsHost* host_ = &saveHost_;
};

} // namespace

// Entries run from 1 to 255, never 0. Index 0 gives 1 + 61 = 62, index 1 gives 151, and index 3
// gives 1 + (328 % 255) = 74. As 89 and 255 share no factor, indexes 0 to 254 hit each value once
// and index 255 comes round to 62 again. Saves already written depend on the table, so it has to
// stay fixed.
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
    // The file is opened with a plain UserDefault, past CSettings, to see the entries as stored:
    // each is named by the MD5 of its key text, and a checked value has a second entry with
    // "Check" added to that name.
    eng::UserDefault raw(File());
    EXPECT_TRUE(raw.hasKey(CSettings::GetMD5String("keyCode")));
    for (const auto& key : ScalarKeys())
        EXPECT_TRUE(raw.hasKey(CSettings::GetMD5String(key) + "Check")) << key;
    // Exactly one mirror call shows that the first load saved once. This has to be counted before
    // the second Loaded() below, which uses the same host.
    ASSERT_EQ(saveHost_.copiedOut.size(), 1u);
    EXPECT_EQ(saveHost_.copiedOut[0], File() + "|UserDefault.xml");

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
    // A save may draw the same key byte again, so up to eight more saves are made until it
    // changes. The condition holds at the start, so at least one save takes place. Without a
    // changed key the comparison of the two files would prove nothing.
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
        // Changes the stored integer but leaves its "Check" entry alone, so the two no longer
        // agree.
        raw.setIntegerForKey(name, raw.getIntegerForKey(name) ^ 0x10);
        std::string nick = CSettings::GetMD5String("avatarInfo.nickName");
        std::string hex = raw.getStringForKey(nick);
        // Picks a digit that is sure to differ and is still valid hex, so it is the check that
        // must catch the edit and not the hex parsing.
        hex[0] = hex[0] == '0' ? '1' : '0';
        raw.setStringForKey(nick, hex);
        ASSERT_TRUE(raw.flush());
    }
    auto back = Loaded();
    EXPECT_EQ(back->playCount, 0);
    EXPECT_EQ(back->avatarInfo.nickName, "");
    // Puts the two lost values back in memory, so that the full comparison on the next lines
    // proves no other field was touched.
    back->playCount = s->playCount;
    back->avatarInfo.nickName = s->avatarInfo.nickName;
    EXPECT_EQ(Snapshot(*back), Snapshot(*s));
}

TEST_F(SettingsTest, StringEndsAtItsZeroByte) {
    auto s = Loaded();
    // The explicit length 5 keeps the zero byte and "cd" in the string. Built from the bare
    // literal it would end at "ab" and the test would pass without testing anything.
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
    // Saving a loaded list twice must not make it grow: three entries stay three.
    back->Save();
    back->Save();
    EXPECT_EQ(Loaded()->avatarInfoCache.size(), 3u);

    back->avatarInfoCache.resize(1);
    // Three friends are saved first and one afterwards, so index 1 is the first entry that has to
    // vanish from the file. The cache list shrinks from three to one in the same way.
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
        // Each step starts from an empty folder, so a ".bak" or a save left by the step before
        // cannot influence the result.
        fs::remove_all(dir_);
        {
            auto s = Loaded();
            s->playCount = 1;
            s->avatarInfo.nickName = "old";
            s->Save();
            s->playCount = 2;
            s->avatarInfo.nickName = "new";
            // The hook answers false from the given step on, which ends the save there. With step
            // 3 it lets steps 1 and 2 pass and stops at 3, so the old save with playCount 1 is
            // expected; with step 4 the new one with 2 is.
            s->SetSaveStepHookForTesting([step](int at) { return at < step; });
            s->Save();
        }
        auto back = Loaded();
        int expected = step < 4 ? 1 : 2;
        EXPECT_EQ(back->playCount, expected) << "died after step " << step;
        EXPECT_EQ(back->avatarInfo.nickName, expected == 1 ? "old" : "new") << "died after step " << step;
        // The load must also clear away the ".bak" that a save cut short can leave behind.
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
        // The fault is set only after a good save with playCount 7, so there is a previous file to
        // put back. The save of 8 then fails at opening, writing or renaming, and in each case 7
        // must be what loads.
        s->store().setFlushFaultForTesting(fault);
        s->playCount = 8;
        s->Save();
        s->store().setFlushFaultForTesting(eng::UserDefault::FlushFault::None);
        EXPECT_EQ(Loaded()->playCount, 7);
        EXPECT_FALSE(fs::exists(File() + ".bak"));
    }
    eng::SetLogQuiet(false);
}

namespace {

// A host that keeps the external-storage copy in a folder of its own, as a phone's host does.
class MirrorHost : public SaveHost {
public:
    // An empty path switches the external copy off in both directions, which lets a test save
    // without touching the copy it has prepared.
    void SetCopy(std::string copy) { copy_ = std::move(copy); }
    void MirrorSave(const std::string& path, const std::string& name) override {
        SaveHost::MirrorSave(path, name);
        if (copy_.empty()) return;
        fs::copy_file(path, copy_, fs::copy_options::overwrite_existing);
        // The copy takes over the file's time, because the choice between the copy and the ".bak"
        // goes by which is newer. With the time of copying it would look newer than the save it
        // came from.
        fs::last_write_time(copy_, fs::last_write_time(path));
    }
    bool RestoreSaveCopy(const std::string& path, const std::string&) override {
        // Restores only to a path where no file exists yet. Besides protecting that file, this
        // keeps copy_file from throwing, since without an overwrite option it fails on an existing
        // target.
        if (copy_.empty() || fs::exists(path) || !fs::exists(copy_)) return false;
        fs::copy_file(copy_, path);
        fs::last_write_time(path, fs::last_write_time(copy_));
        return true;
    }

private:
    std::string copy_;
};

// The file with the line of the entry stored under the key text's name changed by edit.
std::string EditEntry(const std::string& file, const std::string& key,
                      const std::function<void(std::string&)>& edit) {
    const std::string name = CSettings::GetMD5String(key);
    // The quotes belong to the search: they keep the name from matching the longer name of its
    // "Check" entry.
    const size_t at = file.find("\"" + name + "\"");
    EXPECT_NE(at, std::string::npos) << key;
    // Widens the match to the whole tag, from the "<" before the name to the ">" after it, so edit
    // sees this one entry and cannot reach its neighbours.
    const size_t begin = file.rfind('<', at), end = file.find('>', at);
    std::string line = file.substr(begin, end - begin + 1);
    edit(line);
    return file.substr(0, begin) + line + file.substr(end + 1);
}

// Changes the first match only. When there is none, the ASSERT marks the test as failed and leaves
// this function with the text unchanged, but the caller runs on.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << text;
    text.replace(at, from.size(), to);
}

// The number of the newest damaged file kept in dir, 0 when none.
int NewestDamaged(const std::string& dir) {
    int newest = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const size_t at = name.find(".damaged-");
        // The 9 is the length of ".damaged-", so atoi starts at the number. Comparing numbers and
        // not names matters from the tenth file on: as text, "10" sorts before "9".
        if (at != std::string::npos) newest = std::max(newest, std::atoi(name.c_str() + at + 9));
    }
    return newest;
}

std::vector<std::string> DamagedKept(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make comparisons stable. The sort
    // is by text, which puts number 10 before number 9.
    std::sort(names.begin(), names.end());
    return names;
}

// Adds a host with a working external copy and helpers that write damaged files. The copy stays
// off until a test calls SetCopy, so tests that never do so show what happens without one. Logging
// is quiet because damage is expected here, and tests that look at the log switch it on
// themselves.
class DamagedSaveTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The base SetUp has just removed the folder, and some tests write files into it directly,
        // so it must exist before they start.
        fs::create_directories(dir_);
        host_ = &mirror_;
        eng::SetLogQuiet(true);
    }
    void TearDown() override {
        eng::SetLogQuiet(false);
        SettingsTest::TearDown();
    }
    // A save with progress, mirrored to the external copy; returns its file.
    std::string SaveProgress(CSettings& s) {
        FillEveryField(s);
        s.Save();
        return ReadAll(File());
    }
    void Write(const std::string& path, const std::string& content) {
        // The stream is a temporary that closes at the end of the statement, so the content is in
        // the file before the next line reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    // Lies inside the test's folder, so TearDown removes it with the rest.
    std::string Copy() const { return dir_ + "/external.xml"; }

    MirrorHost mirror_;
};

} // namespace

// Every kind of damage ends with the progress of the last good save, never with defaults over it.
TEST_F(DamagedSaveTest, DamagedFileIsReplacedByItsWholeCopy) {
    mirror_.SetCopy(Copy());
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    const std::string progress = Snapshot(*good);
    // The key byte stands in its entry as a plain quoted number. The quotes make the edits below
    // replace the whole value and not some digits inside the entry's name.
    const std::string keyByte = "\"" + std::to_string(good->keyCode) + "\"";
    const auto keyEntry = [&](const std::function<void(std::string&)>& edit) {
        return EditEntry(whole, "keyCode", edit);
    };
    // Eleven kinds of damage that make the file as a whole unusable: cuts, foreign content and a
    // key byte that cannot be read or lies outside 0 to 255. The garbage case uses an s literal so
    // that the bytes after its zero byte stay in.
    const std::vector<std::pair<std::string, std::string>> damage = {
        {"cut after 10 bytes", whole.substr(0, 10)},
        {"cut at a quarter", whole.substr(0, whole.size() / 4)},
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"cut one byte short", whole.substr(0, whole.size() - 2)},
        {"zero length", ""},
        {"garbage", "\x89PNG not a save \x01\x02\xff\0 at all"s},
        {"another XML document", "<?xml version=\"1.0\"?><other/>"},
        {"key byte 256", keyEntry([&](std::string& l) { Replace(l, keyByte, "\"256\""); })},
        {"key byte -1", keyEntry([&](std::string& l) { Replace(l, keyByte, "\"-1\""); })},
        {"key byte not a number", keyEntry([&](std::string& l) { Replace(l, keyByte, "\"7x\""); })},
        {"key byte attribute misspelled", keyEntry([](std::string& l) { Replace(l, "value=", "valeu="); })},
    };
    for (const auto& [what, content] : damage) {
        Write(File(), content);
        auto s = Loaded();
        EXPECT_EQ(Snapshot(*s), progress) << what;
        // Each case sets one more file aside, so the highest number belongs to the content just
        // written.
        EXPECT_EQ(ReadAll(File() + ".damaged-" + std::to_string(NewestDamaged(dir_))), content)
            << what << ": kept aside as it was";
        // The next save, and its mirror, carry the progress on.
        s->playCount += 1;
        s->Save();
        EXPECT_EQ(Loaded()->playCount, good->playCount + 1) << what;
        // With the main file gone, the next load can take the raised playCount from the external
        // copy alone, which proves that the save before it was mirrored.
        fs::remove(File());
        EXPECT_EQ(Loaded()->playCount, good->playCount + 1) << what << ": the copy was renewed";
        // Returns file and copy to the first progress, which the next case compares with.
        s->playCount = good->playCount;
        s->Save();
    }
    // Only the last few damaged files are kept, each under its own number.
    const std::vector<std::string> expected = {"UserDefault.xml.damaged-10", "UserDefault.xml.damaged-11",
                                               "UserDefault.xml.damaged-9"};
    // Eleven cases number the files 1 to 11 and the last three remain. Numbers go on rising after
    // old files are dropped, and the expected order is that of text sorting.
    EXPECT_EQ(DamagedKept(dir_), expected);
}

// Damage inside one entry costs that entry only; the rest of the file is read.
TEST_F(DamagedSaveTest, DamagedEntryCostsThatEntryOnly) {
    // No copy is set in this test, so a lost entry shows as its default and is not filled in from
    // elsewhere.
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    struct Case {
        const char* what;
        const char* key;
        std::function<void(std::string&)> edit;
        std::function<void(CSettings&)> expectedLoss;
    };
    const std::vector<Case> cases = {
        {"misspelled attribute", "playCount", [](std::string& l) { Replace(l, "value=", "valeu="); },
         [](CSettings& s) { s.playCount = 0; }},
        {"value that is not hex", "avatarInfo.friendID",
         [](std::string& l) { Replace(l, "value=\"", "value=\"zz"); },
         [](CSettings& s) { s.avatarInfo.friendID = ""; }},
        {"20 MB value", "avatarInfo.nickName",
         [](std::string& l) {
             const size_t v = l.find("value=\"") + 7;
             // Replaces everything between the value's quotes with 20 << 20, that is 20,971,520,
             // characters. An oversized value must cost its own field without spoiling the rest of
             // the load.
             l.replace(v, l.find('"', v) - v, std::string(20 << 20, 'A'));
         },
         [](CSettings& s) { s.avatarInfo.nickName = ""; }},
    };
    for (const auto& c : cases) {
        Write(File(), EditEntry(whole, c.key, c.edit));
        auto s = Loaded();
        // The expected state is built in memory only: all fields filled, then the one loss
        // applied. It has its own folder name, so it does not share a path with the file being
        // loaded.
        CSettings expected(dir_ + "/expected", host_);
        FillEveryField(expected);
        c.expectedLoss(expected);
        EXPECT_EQ(Snapshot(*s), Snapshot(expected)) << c.what;
        EXPECT_TRUE(DamagedKept(dir_).empty()) << c.what << ": the file itself was whole";
    }
}

TEST_F(DamagedSaveTest, NewestWholeOfCopyAndBakIsRestored) {
    mirror_.SetCopy(Copy());
    auto s = Loaded();
    const auto age = [&](const std::string& path, int seconds) {
        // Sets a file's time to so many seconds ago, so the smaller number is the newer file.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    struct Case {
        const char* what;
        int bakCount, copyCount, bakAge, copyAge;
        bool bakDamaged, copyDamaged;
        int expected;
    };
    // The columns are the play counts in the ".bak" and the copy, their ages, whether each is
    // damaged, and the play count expected after loading. In the third row the ".bak" with 5 is
    // newer, 10 s against 20 s, but damaged, so the older copy's 4 is taken.
    const Case cases[] = {
        {"the .bak is newer", 5, 4, 10, 20, false, false, 5},
        {"the copy is newer", 5, 4, 20, 10, false, false, 4},
        {"the newer .bak is damaged", 5, 4, 10, 20, true, false, 4},
        {"the newer copy is damaged", 5, 4, 20, 10, false, true, 5},
        {"both damaged", 5, 4, 10, 20, true, true, 0},
    };
    for (const auto& c : cases) {
        // Mirroring is off while the two files are made, otherwise the save that becomes the
        // ".bak" would also overwrite the copy prepared just before it.
        mirror_.SetCopy("");
        for (auto [count, path, damaged, secs] :
             // The copy first: a whole save removes the ".bak".
             {std::tuple{c.copyCount, Copy(), c.copyDamaged, c.copyAge},
              std::tuple{c.bakCount, File() + ".bak", c.bakDamaged, c.bakAge}}) {
            s->playCount = count;
            s->Save();
            fs::rename(File(), path);
            // The cut comes before the age is set, because writing the file gives it a new time.
            if (damaged) Write(path, ReadAll(path).substr(0, 100));
            age(path, secs);
        }
        Write(File(), "damaged");
        mirror_.SetCopy(Copy());
        auto back = Loaded();
        EXPECT_EQ(back->playCount, c.expected) << c.what;
        EXPECT_FALSE(fs::exists(File() + ".bak")) << c.what;
        // A first launch writes defaults at once, but after damage with nothing to restore the
        // load leaves no save file behind. Defaults written here would look like a good save.
        EXPECT_EQ(fs::exists(File()), c.expected != 0) << c.what << ": no save of defaults at load";
    }
}

// A save that did not reach the disk whole never replaces the external copy.
TEST_F(DamagedSaveTest, OnlyASaveReadBackWholeIsMirrored) {
    mirror_.SetCopy(Copy());
    auto s = Loaded();
    s->playCount = 7;
    s->Save();
    const std::string copy = ReadAll(Copy());
    // This fault leaves a cut file in place, so unlike the other faults it is noticed only by
    // reading the file back. The copy must therefore keep 7 until a save succeeds.
    s->store().setFlushFaultForTesting(eng::UserDefault::FlushFault::Truncate);
    s->playCount = 8;
    s->Save();
    EXPECT_EQ(ReadAll(Copy()), copy);
    EXPECT_EQ(Loaded()->playCount, 7) << "the cut file is damaged; its copy is restored";
    s->store().setFlushFaultForTesting(eng::UserDefault::FlushFault::None);
    // The object still holds 8 in memory, so saving again without the fault brings file and copy
    // up to date.
    s->Save();
    EXPECT_NE(ReadAll(Copy()), copy);
    EXPECT_EQ(Loaded()->playCount, 8);
}

namespace {

// Every key text a save of FillEveryField writes a checked entry for.
std::vector<std::string> CheckedKeys() {
    // Adds the list entries of FillEveryField to the 49 scalars: 2 friends, 3 cache entries of 3
    // fields and 3 ranking entries of 5 fields, 75 key texts in all. keyCode is not among them, as
    // damage to it spoils the whole file and not one field.
    std::vector<std::string> keys = ScalarKeys();
    for (int i = 0; i < 2; ++i) keys.push_back("avatarInfo.rankingFriendID" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        for (const char* f : {"type", "friendID", "nickName"})
            keys.push_back("avatarInfoCache." + std::string(f) + std::to_string(i));
    for (const auto& [list, count] :
         {std::pair{"scoreRankingInfo.", 2}, std::pair{"coinCountRankingInfo.", 1}})
        for (int i = 0; i < count; ++i)
            for (const char* f : {"avatarType", "score", "rank", "friendID", "nickName"})
                keys.push_back(list + std::string(f) + std::to_string(i));
    return keys;
}

// One bit flipped in the file: in the value of the entry stored under the key text's name (or of its
// check entry), or in the name itself. Empty when the value has no byte to flip.
enum class FlipAt { Value, Check, Name };
std::string FlipBit(const std::string& file, const std::string& key, FlipAt at) {
    const std::string name = CSettings::GetMD5String(key) + (at == FlipAt::Check ? "Check" : "");
    size_t pos = file.find("\"" + name + "\"");
    EXPECT_NE(pos, std::string::npos) << key;
    if (at == FlipAt::Name) {
        // pos is at the opening quote, so pos + 5 is the fifth character of the name. With the
        // name changed, the entry can no longer be found under its key text.
        pos += 5; // a hex digit of the name
    } else {
        pos = file.find("value=\"", pos) + 7;
        // An empty value, such as the nickname of the third cache entry, has its closing quote
        // right here. Flipping that would break the tag and not the value, so the caller gets an
        // empty string and skips the case.
        if (file[pos] == '"') return {};
    }
    std::string flipped = file;
    // Flipping the lowest bit turns a decimal digit into its neighbour, "6" into "7" for example,
    // so a number stays a number and only its check can tell.
    flipped[pos] ^= 0x01;
    return flipped;
}

const char* FlipName(FlipAt at) {
    return at == FlipAt::Value ? "value" : at == FlipAt::Check ? "check" : "name";
}

} // namespace

// A bit flipped anywhere in a checked field costs nothing while the external copy holds the field, and
// the next save writes it whole again.
TEST_F(DamagedSaveTest, FlippedFieldTakesTheCopysValue) {
    mirror_.SetCopy(Copy());
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    const std::string progress = Snapshot(*good);
    for (const std::string& key : CheckedKeys()) {
        for (FlipAt at : {FlipAt::Value, FlipAt::Check, FlipAt::Name}) {
            const std::string flipped = FlipBit(whole, key, at);
            if (flipped.empty()) continue;
            Write(File(), flipped);
            fs::copy_file(Copy(), Copy() + ".before", fs::copy_options::overwrite_existing);
            // The main file stays readable here and only one field fails, so the load must fill in
            // that field from the copy and keep the file.
            auto s = Loaded();
            EXPECT_EQ(Snapshot(*s), progress) << key << ", " << FlipName(at) << " flipped";
            EXPECT_FALSE(fs::exists(File() + ".copy")) << key << ": the copy read aside is gone";
            s->Save();
            EXPECT_EQ(Snapshot(*Loaded()), progress) << key << ", " << FlipName(at) << ": saved whole";
            Write(File(), whole);
        }
    }
}

// When the copy cannot give the field back, the field is reset, and no save of that run replaces the
// copy: it may be the last place that still holds what was lost (a later run can still use it).
TEST_F(DamagedSaveTest, ResetFieldNeverReplacesTheCopy) {
    mirror_.SetCopy(Copy());
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    const std::string key = "firstClearTimeRoom0";
    struct Case {
        const char* what;
        std::function<void()> spoilCopy;
    } cases[] = {
        {"the copy lost the same field", [&] { Write(Copy(), FlipBit(whole, key, FlipAt::Value)); }},
        {"the copy is missing", [&] { fs::remove(Copy()); }},
        {"the copy does not parse", [&] { Write(Copy(), whole.substr(0, 200)); }},
    };
    for (const auto& c : cases) {
        Write(File(), FlipBit(whole, key, FlipAt::Check));
        c.spoilCopy();
        // Remembered separately because a missing copy and an empty one read the same. For the
        // missing copy, the saves below must not create a new one either.
        const bool hadCopy = fs::exists(Copy());
        const std::string copyBefore = hadCopy ? ReadAll(Copy()) : "";
        auto s = Loaded();
        // Room 0 held 1001 and falls to 0, while room 1 keeps its 2002: the loss stays within the
        // one field.
        EXPECT_EQ(s->firstClearTimeRoom[0], 0) << c.what;
        EXPECT_EQ(s->firstClearTimeRoom[1], good->firstClearTimeRoom[1]) << c.what;
        s->firstClearTimeRoom[0] = 777; // the next first clear
        s->Save();
        // The second save checks that the copy is left alone for the whole run and not just at the
        // first save after the reset.
        s->Save();
        EXPECT_EQ(fs::exists(Copy()), hadCopy) << c.what;
        if (hadCopy) {
            EXPECT_EQ(ReadAll(Copy()), copyBefore) << c.what << ": the copy was replaced";
        }
        EXPECT_EQ(Loaded()->firstClearTimeRoom[0], 777) << c.what << ": the progress itself is saved";
        // Gives the next case a whole copy to spoil again.
        Write(Copy(), whole);
    }
}

// A save written before the motion setting existed lacks its entry: it loads whole (nothing logged,
// the copy still follows each save), the setting at its default; a damaged entry is damage as ever.
TEST_F(DamagedSaveTest, SaveFromBeforeTheMotionSettingIsWhole) {
    mirror_.SetCopy(Copy());
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    std::string older = whole;
    // Both entries have to go. If just one of the pair were missing, it would be damage and not
    // the form of an older save.
    for (const std::string& name :
         {CSettings::GetMD5String("settingMotion") + "Check", CSettings::GetMD5String("settingMotion")}) {
        const size_t at = older.find("\"" + name + "\"");
        ASSERT_NE(at, std::string::npos) << name;
        const size_t begin = older.rfind('<', at), end = older.find('>', at);
        older.erase(begin, end - begin + 1);
    }
    Write(File(), older);
    ::testing::internal::CaptureStderr();
    // Logging is on for this one load, so the empty capture below really means that nothing was
    // reported.
    eng::SetLogQuiet(false);
    auto s = Loaded();
    eng::SetLogQuiet(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The copy still holds 2 at this point. Getting 0 shows that the missing entry was treated as
    // a default and not as damage to be filled in from the copy.
    EXPECT_EQ(s->settingMotion, 0);
    EXPECT_EQ(s->playCount, good->playCount);
    s->settingMotion = 1;
    s->Save();
    EXPECT_NE(ReadAll(Copy()).find(CSettings::GetMD5String("settingMotion")), std::string::npos)
        << "the copy was not replaced";

    // The damaged file is made from the first save, which held 2, while the copy has held 1 since
    // the last save. The expected 1 can therefore come neither from the file nor from the default
    // 0.
    Write(File(), EditEntry(whole, "settingMotion", [](std::string& l) {
              const size_t v = l.find("value=\"") + 7;
              l[v] = l[v] == '0' ? '1' : '0';
          }));
    EXPECT_EQ(Loaded()->settingMotion, 1) << "a damaged entry takes the copy's value";
}

// With no copy anywhere the defaults are all there is, but the damaged file stays for recovery.
TEST_F(DamagedSaveTest, NoCopyStartsFromDefaultsAndKeepsTheDamage) {
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    Write(File(), whole.substr(0, whole.size() / 2));
    auto s = Loaded();
    EXPECT_EQ(s->playCount, 0);
    EXPECT_TRUE(s->settingMusic);
    // The damaged file was moved aside and no defaults were written in its place, so there is no
    // save file until the next Save.
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(DamagedKept(dir_), std::vector<std::string>{"UserDefault.xml.damaged-1"});
}

// A value reset by its check is logged by its key text, never by its value.
TEST_F(DamagedSaveTest, ResetValueIsLoggedByKeyOnly) {
    auto good = Loaded();
    const std::string whole = SaveProgress(*good);
    // Changes one digit of the stored account ID but not its check, so that the load resets the
    // field and has something to log.
    const std::string edited = EditEntry(whole, "avatarInfo.accountID", [](std::string& l) {
        const size_t v = l.find("value=\"") + 7;
        l[v] = l[v] == '0' ? '1' : '0';
    });
    Write(File(), edited);
    eng::SetLogQuiet(false);
    ::testing::internal::CaptureStderr();
    auto s = Loaded();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->avatarInfo.accountID, "");
    EXPECT_NE(log.find("avatarInfo.accountID"), std::string::npos) << log;
    EXPECT_EQ(log.find(good->avatarInfo.accountID), std::string::npos) << log;
    // One reset gives exactly one line, so a single damaged field does not flood the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(CSettingsBestTime, UpdateBestClearTime) {
    struct Case {
        int best, top[3], time;
        int wantBest, wantTop[3];
    };
    // Zero marks an empty slot, so 300 into {0, 0, 0} gives best 300 and {300, 0, 0}. A time of 10
    // into {50, 100, 200} moves the others down and drops 200. A time already listed is not
    // entered twice: 100 leaves {50, 100, 200} as it is, and so does 300, which is slower than all
    // three.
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
    // Only a full match counts: "22" is part of "222" but not a friend. An empty or null ID is
    // answered with false.
    EXPECT_FALSE(s.IsRankingFriendID("22"));
    EXPECT_FALSE(s.IsRankingFriendID(""));
    EXPECT_FALSE(s.IsRankingFriendID(nullptr));
    s.UpdateAvatarInfoCache(3, "111", "A");
    // A second update with the same friend ID replaces the entry, so the cache holds one entry per
    // friend and the newest nickname.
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
    // The whole text has to be a number. "12x" is refused and not read as 12.
    EXPECT_FALSE(s.SetValueByKeyText("playCount", "12x"));
    EXPECT_FALSE(s.SetValueByKeyText("noSuchKey", "1"));
    EXPECT_STREQ(CSettings::PathFindFileName("/a/b/UserDefault.xml"), "UserDefault.xml");
    // Without a slash in the path the result is null and not the text itself, so callers must
    // check it.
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
    // An index must be written as the save writes it: "01", "+1" and "0x" are refused although a
    // lenient parser would read a number from them, and so is one too long for an integer.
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
    // The answer follows the list as it is now: the key that would have given 6000 gives nothing
    // once the list is empty.
    EXPECT_EQ(s.GetValueByKeyText("scoreRankingInfo.score0"), std::nullopt);
    fs::remove_all(fs::temp_directory_path() / "mg_list_keys_unused");
}

// A script sets up a player with friends and rankings through the list entries' key texts: each list
// grows by one entry at a time, refuses gaps and bad numbers, and what was set survives a save.
TEST(CSettingsQueries, ListEntriesSetByKeyText) {
    const std::string dir = fs::temp_directory_path().string() + "/mg_list_set";
    fs::remove_all(dir);
    {
        CSettings s(dir);
        s.Load();
        // The order matters, since an index may be at most the current length. Friend 1 is
        // accepted because friend 0 came before it, and rank1 because score0 had already created
        // ranking entry 0.
        const std::pair<const char*, const char*> accepted[] = {
            {"avatarInfo.rankingFriendID0", "1111111111"},
            {"avatarInfo.rankingFriendID1", "2222222222"},
            {"avatarInfo.rankingFriendID0", "3333333333"}, // replaces
            {"avatarInfoCache.nickName0", "Mia"},
            {"avatarInfoCache.type0", "7"},
            {"scoreRankingInfo.score0", "6000"},
            {"scoreRankingInfo.nickName0", "Kai"},
            {"scoreRankingInfo.rank1", "2"},
            {"coinCountRankingInfo.friendID0", "5555555555"},
        };
        for (const auto& [key, value] : accepted) EXPECT_TRUE(s.SetValueByKeyText(key, value)) << key;
        // The cache list has one entry here, so index 1 would be the next to add and index 5 is
        // refused. The other refusals are a value that is no number, an index with a leading zero
        // and a field that does not exist.
        const std::pair<const char*, const char*> refused[] = {
            {"avatarInfo.rankingFriendID3", "4444444444"}, // would leave index 2 unset
            {"avatarInfoCache.type5", "1"},
            {"scoreRankingInfo.score0", "fast"},
            {"scoreRankingInfo.rank01", "1"},
            {"coinCountRankingInfo.name0", "Ada"},
        };
        for (const auto& [key, value] : refused) EXPECT_FALSE(s.SetValueByKeyText(key, value)) << key;
        // Checked after the refused calls, so it also shows that they left the friends unchanged
        // and added no empty entries.
        EXPECT_EQ(s.avatarInfo.rankingFriendID, (std::vector<std::string>{"3333333333", "2222222222"}));
        ASSERT_EQ(s.scoreRankingInfo.size(), 2u);
        EXPECT_EQ(s.scoreRankingInfo[1].score, 0); // added with the other fields empty
        s.Save();
    }
    // A second object reads the folder after the first one is gone, so these values can only come
    // from the file.
    CSettings back(dir);
    back.Load();
    EXPECT_EQ(back.avatarInfo.rankingFriendID, (std::vector<std::string>{"3333333333", "2222222222"}));
    ASSERT_EQ(back.avatarInfoCache.size(), 1u);
    EXPECT_EQ(back.avatarInfoCache[0].type, 7);
    EXPECT_EQ(back.avatarInfoCache[0].nickName, "Mia");
    EXPECT_EQ(back.GetValueByKeyText("scoreRankingInfo.nickName0"), "Kai");
    EXPECT_EQ(back.GetValueByKeyText("scoreRankingInfo.rank1"), "2");
    EXPECT_EQ(back.GetValueByKeyText("coinCountRankingInfo.friendID0"), "5555555555");
    fs::remove_all(dir);
}
