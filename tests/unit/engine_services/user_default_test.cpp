/*
 * Exercises a key-value store kept in an XML file: entries change in memory, and flush writes them
 * out. The usual pattern is to write with one store object and read with a second one on the same
 * path, so that values must have passed through the file. Further tests make flush fail at chosen
 * stages, replace or remove the file under a live store, and load damaged files. Each test gets
 * its own temporary directory, so no file carries over.
 */
#include "ServicesTestSupport.h"
#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"
#include <climits>
#include <gtest/gtest.h>

using eng::UserDefault;
using services_test::fileExists;
using services_test::readFile;
using services_test::TempDir;
using services_test::writeFile;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { eng::SetLogQuiet(true); }
    // The quiet flag is global. Restoring it here also covers tests that an ASSERT leaves early.
    void TearDown() override { eng::SetLogQuiet(false); }
    std::string storePath() const { return dir.file("UserDefault.xml"); }
    TempDir dir;
};

TEST_F(UserDefaultTest, IntegersAndStringsSurviveAFlushAndAFreshRead) {
    const std::pair<const char*, int> ints[] = {
        {"zero", 0}, {"one", 1}, {"neg", -12345}, {"max", INT_MAX}, {"min", INT_MIN}};
    const std::pair<const char*, std::string> strings[] = {
        {"ascii", "Kai"},
        {"empty", ""},
        {"japanese", "スコア送信しない"},
        {"markup", "<a href=\"x\">&amp; 'quoted'</a>"},
        {"emoji", "\xF0\x9F\x98\x80 ok"},
        {"hex-like", "_0123456789ABCDEF0123456789ABCDEF_"},
    };
    {
        // The block ends the first store's life before the second one opens the file, so nothing
        // read below can come from its memory.
        UserDefault store(storePath());
        for (auto& [key, value] : ints) store.setIntegerForKey(key, value);
        for (auto& [key, value] : strings) store.setStringForKey(key, value);
        ASSERT_TRUE(store.flush());
    }
    UserDefault again(storePath());
    // The default 7 is not among the stored integers, so a lost entry cannot pass for a stored
    // one.
    for (auto& [key, value] : ints) EXPECT_EQ(again.getIntegerForKey(key, 7), value) << key;
    for (auto& [key, value] : strings) EXPECT_EQ(again.getStringForKey(key, "default"), value) << key;
    EXPECT_EQ(again.getIntegerForKey("absent", -1), -1);
    EXPECT_EQ(again.getStringForKey("absent", "fallback"), "fallback");
    EXPECT_FALSE(again.hasKey("absent"));
    // An empty string is a stored value, not the same as a missing key.
    EXPECT_TRUE(again.hasKey("empty"));
}

TEST_F(UserDefaultTest, EveryByteValueRoundTripsIncludingZero) {
    std::string all;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    {
        UserDefault store(storePath());
        // XML 1.0 cannot hold a zero byte or most control characters, even escaped, so such values
        // need an encoding of their own in the file. The single-byte entries below show which byte
        // fails if one does.
        store.setStringForKey("all", all);
        for (int b = 0; b < 256; ++b)
            store.setStringForKey("byte" + std::to_string(b), std::string(1, char(b)));
        // Keys are byte strings too.
        store.setStringForKey(std::string("key\x01\xff\n", 6), "odd key");
        ASSERT_TRUE(store.flush());
    }
    UserDefault again(storePath());
    EXPECT_EQ(again.getStringForKey("all"), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(again.getStringForKey("byte" + std::to_string(b)), std::string(1, char(b))) << "byte " << b;
    EXPECT_EQ(again.getStringForKey(std::string("key\x01\xff\n", 6)), "odd key");
}

TEST_F(UserDefaultTest, IntegerReadOfTextGivesTheDefault) {
    UserDefault store(storePath());
    // Text that merely begins with digits is not read as 12; the whole value has to be a number,
    // as "42" is.
    store.setStringForKey("word", "12abc");
    store.setStringForKey("number", "42");
    EXPECT_EQ(store.getIntegerForKey("word", -3), -3);
    EXPECT_EQ(store.getIntegerForKey("number", -3), 42);
}

TEST_F(UserDefaultTest, FailedFlushLeavesThePreviousFileWhole) {
    // The faults cover the stages of replacing a file: opening a temporary one, writing it, and
    // renaming it over the old. Whichever stage fails, the old file must keep its exact bytes.
    const UserDefault::FlushFault faults[] = {UserDefault::FlushFault::Open, UserDefault::FlushFault::Write,
                                              UserDefault::FlushFault::Rename};
    for (auto fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        UserDefault store(storePath());
        store.setStringForKey("name", "before");
        ASSERT_TRUE(store.flush());
        // Raw bytes are compared, so even a rewrite with the same entries but a different layout
        // would be noticed.
        const std::string before = readFile(storePath());

        store.setStringForKey("name", "after");
        store.setIntegerForKey("extra", 5);
        store.setFlushFaultForTesting(fault);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(readFile(storePath()), before);
        // A failed flush has to clean up its temporary file whichever stage it stopped at.
        EXPECT_FALSE(fileExists(storePath() + ".tmp"));
        EXPECT_EQ(UserDefault(storePath()).getStringForKey("name"), "before");

        // The entries stay in memory and reach the file once writing works again.
        EXPECT_EQ(store.getStringForKey("name"), "after");
        store.setFlushFaultForTesting(UserDefault::FlushFault::None);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(UserDefault(storePath()).getStringForKey("name"), "after");
    }
}

TEST_F(UserDefaultTest, FlushIntoAMissingDirectoryFails) {
    // Flush does not create directories; it reports failure and leaves that to the caller.
    UserDefault store(dir.file("no/such/dir/UserDefault.xml"));
    store.setIntegerForKey("a", 1);
    EXPECT_FALSE(store.flush());
}

TEST_F(UserDefaultTest, ReopenDropsUnflushedValuesAndReadsTheFileAgain) {
    UserDefault store(storePath());
    store.setIntegerForKey("kept", 1);
    ASSERT_TRUE(store.flush());
    store.setIntegerForKey("unsaved", 2);

    // Another writer (a restored copy, say) replaces the file.
    UserDefault other(storePath());
    other.setStringForKey("restored", "yes");
    // This store read "kept" from the file when it was made, so its flush writes that entry
    // together with "restored". The value still unsaved in the first store is not in the file.
    ASSERT_TRUE(other.flush());

    store.reopen();
    EXPECT_EQ(store.getIntegerForKey("kept", 0), 1);
    EXPECT_FALSE(store.hasKey("unsaved"));
    EXPECT_EQ(store.getStringForKey("restored"), "yes");
    EXPECT_EQ(store.getFilePath(), storePath());
}

TEST_F(UserDefaultTest, ReopenWithTheFileGoneIsEmpty) {
    UserDefault store(storePath());
    store.setIntegerForKey("a", 1);
    ASSERT_TRUE(store.flush());
    std::filesystem::remove(storePath());
    store.reopen();
    EXPECT_FALSE(store.hasKey("a"));
    // A missing file is not a damaged one, so reopening must not produce a ".corrupt" file.
    EXPECT_FALSE(fileExists(storePath() + ".corrupt"));
}

// A file that does not parse reads as empty and says so (its owner restores a copy); an entry that
// cannot be read is skipped and the rest of the file is read.
TEST_F(UserDefaultTest, DamageIsReportedAndCostsOnlyWhatIsDamaged) {
    using State = UserDefault::FileState;
    // In the cases that parse, this entry stands after the bad one, so finding it shows that
    // reading went on. In the torn case it is complete too, yet it is lost, because a file without
    // its closing tag is refused as a whole.
    const std::string good = "<entry key=\"b\" value=\"2\"/>";
    // The skipped count covers bad entries in a file that parses; an unreadable file reports 0.
    // The last case is one byte over the size limit, the smallest value that has to be skipped.
    const struct {
        std::string bytes;
        State state;
        bool keepsB;
        int skipped;
    } cases[] = {
        {"<?xml version=\"1.0\"?><userDefault>" + good + "<entry key=\"a\" value=\"1\"/>", State::Unreadable,
         false, 0}, // torn
        {std::string("\x00\x01garbage\xff", 11), State::Unreadable, false, 0},
        {"<?xml version=\"1.0\"?><other/>", State::Unreadable, false, 0}, // not a store
        {"", State::Unreadable, false, 0},
        {"<userDefault><entry key=\"a\"/>" + good + "</userDefault>", State::Parsed, true, 1}, // no value
        {"<userDefault><entry keyHex=\"zz\" value=\"1\"/>" + good + "</userDefault>", State::Parsed, true, 1},
        {"<userDefault><entry key=\"a\" valeu=\"1\"/>" + good + "</userDefault>", State::Parsed, true, 1},
        {"<userDefault><entry key=\"a\" value=\"" + std::string(UserDefault::kMaxValueBytes + 1, 'x') +
             "\"/>" + good + "</userDefault>",
         State::Parsed, true, 1}, // larger than any value the game writes
    };
    eng::SetLogQuiet(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        writeFile(storePath(), c.bytes);
        UserDefault store(storePath());
        EXPECT_EQ(store.fileState(), c.state);
        EXPECT_EQ(store.skippedEntries(), c.skipped);
        // Key "a" is the damaged or lost entry wherever it occurs, so it must not turn up with a
        // guessed value.
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_EQ(store.getIntegerForKey("b", 0), c.keepsB ? 2 : 0);
        EXPECT_EQ(readFile(storePath()), c.bytes) << "reading never changes the file";

        // The store works on: the next flush writes a good file.
        store.setIntegerForKey("a", 9);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(UserDefault(storePath()).getIntegerForKey("a", 0), 9);
        // After a flush the entries in memory and those on disk agree, even though the file was
        // damaged before.
        EXPECT_TRUE(store.matchesFile());
    }
    eng::SetLogQuiet(false);
}

TEST_F(UserDefaultTest, MissingFileIsEmpty) {
    UserDefault store(storePath());
    // Missing is a state apart from Unreadable, so an owner can tell a first start from a damaged
    // file.
    EXPECT_EQ(store.fileState(), UserDefault::FileState::Missing);
    EXPECT_FALSE(store.hasKey("anything"));
    EXPECT_FALSE(fileExists(storePath()));
    // An empty store does not match a file that is not there; opening the store did not create one
    // either.
    EXPECT_FALSE(store.matchesFile());
}

} // namespace
