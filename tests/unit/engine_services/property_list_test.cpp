/*
 * Tests reading XML property lists, both from files and from strings. One run of Python's plistlib
 * writes the shared files into a temporary directory before the first fixture test; the tests then
 * only read them, and the one that needs damaged files makes its own in a second directory. File
 * tests go through the call that insists on a dictionary at the top, while the string tests use
 * the parser beneath it, which takes other top-level values as well. Failure shows as an empty
 * result in both.
 */
#include "ServicesTestSupport.h"
#include "engine/io/PropertyList.h"
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this variable for the program to declare. It is passed to the spawn call so that
// the child runs with this process's environment.
extern char** environ;

using eng::PlistValue;
using eng::PropertyList;
using services_test::readFile;
using services_test::TempDir;
using services_test::writeFile;

namespace {

// Python's plistlib is an independent writer: the files it makes are what real property lists are.
const char* kWriterScript = R"PY(
import datetime, os, plistlib, sys
out = sys.argv[1]
def write(name, value):
    with open(os.path.join(out, name), "wb") as f:
        plistlib.dump(value, f, fmt=plistlib.FMT_XML, sort_keys=False)
write("nested.plist", {
    "root": [
        {"enable": True, "index": 2, "func": "performEventAdMob"},
        {"enable": False, "index": 1, "func": "performEventOther"},
        {"index": 3, "func": "\u30cb\u30e3\u30fc <&>"},
    ],
    "titleAdType": 1,
    "ratio": 0.25,
    "big": 2 ** 40,
    "negative": -5,
    "popupAd": [{"type": 1, "rate": 3}, {"type": 2, "rate": 1}],
    "deep": {"a": {"b": [[1, 2], [], [{"c": "leaf"}]]}},
    "empty": {},
    "emptyText": "",
    "when": datetime.datetime(2020, 1, 2, 3, 4, 5),
    "blob": b"\x00\x01\x02",
})
write("array_top.plist", [1, 2, 3])
write("oversized.plist", {"filler": "x" * (1 << 20)})
write("just_under.plist", {"filler": "y" * ((1 << 20) - 400)})
def nest(depth):
    value = {"leaf": 1}
    for _ in range(depth - 1):
        value = {"k": value}
    return value
write("depth64.plist", nest(64))
write("depth65.plist", nest(65))
)PY";

class PropertyListTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since starting Python for every test would be slow. That is
    // sound only as long as no test changes the shared files.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        // The argument array needs writable char pointers, so script and path are copied into
        // local strings that outlive the spawn. With "-c" the argument after the script becomes
        // sys.argv[1], the output directory.
        std::string script = kWriterScript;
        std::string outDir = dir_->path();
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), script.data(), outDir.data(),
                        nullptr};
        pid_t pid = 0;
        // posix_spawnp returns the error number itself instead of setting errno, so 0 is the
        // success value.
        ASSERT_EQ(posix_spawnp(&pid, "python3", nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The exit code means something only if the child ended normally, so WIFEXITED is tested
        // first. An uncaught Python exception gives a non-zero code and stops the suite here
        // instead of as puzzling missing files.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "plistlib writer failed";
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string file(const std::string& name) { return dir_->file(name); }
    static TempDir* dir_;
};

// A pointer and not an object, so the directory is made in the suite set-up and not during static
// initialisation.
TempDir* PropertyListTest::dir_ = nullptr;

TEST_F(PropertyListTest, NestedDictionariesAndArraysFromPlistlib) {
    auto dict = PropertyList::dictionaryFromFile(file("nested.plist"));
    ASSERT_TRUE(dict);
    ASSERT_TRUE(dict->isDictionary());
    // The writer passes sort_keys=False, so "root" is first in the file. Sorted keys would have
    // put "big" at the front.
    EXPECT_EQ(dict->keys().front(), "root"); // file order is kept

    const PlistValue* root = dict->find("root");
    ASSERT_TRUE(root && root->isArray());
    ASSERT_EQ(root->size(), 3u);
    EXPECT_TRUE(root->at(0).find("enable")->asBool());
    EXPECT_FALSE(root->at(1).find("enable")->asBool());
    EXPECT_EQ(root->at(1).find("index")->asInt(), 1);
    // An absent key gives a null pointer, which callers can tell apart from a stored false.
    EXPECT_EQ(root->at(2).find("enable"), nullptr);
    // In the XML the characters < & > are written as entities, so this covers unescaping together
    // with text outside ASCII.
    EXPECT_EQ(root->at(2).find("func")->asString(), "\u30cb\u30e3\u30fc <&>");

    EXPECT_EQ(dict->find("titleAdType")->type(), PlistValue::Type::Integer);
    EXPECT_DOUBLE_EQ(dict->find("ratio")->asReal(), 0.25);
    // 2 to the power of 40 does not fit in 32 bits, so it is read through the 64-bit accessor.
    EXPECT_EQ(dict->find("big")->asInteger(), int64_t(1) << 40);
    EXPECT_EQ(dict->find("negative")->asInt(), -5);

    const PlistValue* popup = dict->find("popupAd");
    ASSERT_EQ(popup->size(), 2u);
    EXPECT_EQ(popup->at(0).find("rate")->asInt(), 3);

    const PlistValue* b = dict->find("deep")->find("a")->find("b");
    ASSERT_TRUE(b && b->isArray());
    ASSERT_EQ(b->size(), 3u);
    EXPECT_EQ(b->at(0).at(1).asInt(), 2);
    EXPECT_EQ(b->at(1).size(), 0u);
    EXPECT_EQ(b->at(2).at(0).find("c")->asString(), "leaf");

    EXPECT_TRUE(dict->find("empty")->isDictionary());
    EXPECT_EQ(dict->find("empty")->size(), 0u);
    EXPECT_EQ(dict->find("emptyText")->asString(), "");
    EXPECT_EQ(dict->find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(dict->find("when")->asString(), "2020-01-02T03:04:05Z");
    EXPECT_EQ(dict->find("blob")->type(), PlistValue::Type::Data);
    // Data is kept as its base64 text, not decoded: the bytes 0, 1, 2 read as AAEC. The check is a
    // search because plistlib puts line breaks and indentation around the encoded text.
    EXPECT_NE(dict->find("blob")->asString().find("AAEC"), std::string::npos);
}

TEST_F(PropertyListTest, FilesThatGiveNoDictionary) {
    TempDir local;
    std::string nested = readFile(file("nested.plist"));
    writeFile(local.file("truncated.plist"), nested.substr(0, nested.size() / 2));
    writeFile(local.file("empty.plist"), "");
    // The length is given because the text holds a zero byte, where a plain C string would stop: 8
    // letters and digits plus 3 bytes make 11.
    writeFile(local.file("binary.plist"), std::string("bplist00\x00\x01\xd0", 11));

    // The array file parses but has the wrong kind of top value, and the oversized one exceeds 1
    // MiB by its markup alone. The local path names a directory, which must fail like a missing
    // file. The last file is nested one level deeper than allowed.
    const std::string paths[] = {file("missing.plist"),
                                 file("array_top.plist"),
                                 file("oversized.plist"),
                                 local.file("truncated.plist"),
                                 local.file("empty.plist"),
                                 local.file("binary.plist"),
                                 local.path(),
                                 file("depth65.plist")};
    for (const auto& path : paths) EXPECT_FALSE(PropertyList::dictionaryFromFile(path)) << path;
}

TEST_F(PropertyListTest, SizeAndDepthLimitsAreInclusive) {
    EXPECT_TRUE(PropertyList::dictionaryFromFile(file("just_under.plist")));
    auto deep = PropertyList::dictionaryFromFile(file("depth64.plist"));
    ASSERT_TRUE(deep);
    // The pointer walks inside the value that deep owns. nest(64) wraps the leaf dictionary 63
    // times, so 63 steps through "k" reach the innermost one.
    const PlistValue* v = &*deep;
    for (int i = 0; i < 63; ++i) v = v->find("k");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("leaf")->asInt(), 1);
}

TEST_F(PropertyListTest, FixtureWithABadIntegerIsRejectedAndAGoodOneRead) {
    // One bad number rejects the whole file; no partly filled dictionary comes back.
    EXPECT_FALSE(PropertyList::dictionaryFromFile(MG_TEST_DATA_DIR "/services/malformed_entries.plist"));
    auto good = PropertyList::dictionaryFromFile(MG_TEST_DATA_DIR "/services/ad_settings.plist");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->find("root")->at(0).find("index")->asInt(), 2); // whitespace around numbers is fine
    EXPECT_EQ(good->find("resumePopupAdRate")->asInt(), 40);        // a repeated key keeps its last value
    EXPECT_EQ(good->keys().size(), 3u);
}

TEST(PropertyListParse, MalformedDocumentsNeverCrash) {
    // 5000 open arrays would take a parser that recurses without a limit very deep into the stack.
    // The depth limit has to stop it early, with an ordinary failure.
    std::string veryDeep;
    for (int i = 0; i < 5000; ++i) veryDeep += "<array>";
    const std::string cases[] = {
        "<plist><dict><key>a</key></dict></plist>",                      // key without value
        "<plist><dict><string>x</string></dict></plist>",                // value without key
        "<plist><dict><key>a</key><blob/></dict></plist>",               // unknown element
        "<plist><dict><key>a</key><true>yes</true></dict></plist>",      // text in a boolean
        "<plist><dict><key>a</key><string><b/></string></dict></plist>", // element in a string
        "<plist><dict><key><k/></key><true/></dict></plist>",            // element in a key
        "<plist><dict><key>a</key><real>1.5x</real></dict></plist>",     // bad real
        "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict></plist>", // overflow
        "<plist><dict><key>a</key><integer></integer></dict></plist>",                     // empty integer
        "<plist><dict/><dict/></plist>",                                                   // two top values
        "<plist></plist>",
        "<plist><dict>",
        veryDeep,
        "",
    };
    // Only the first 80 characters are printed, since the nested case alone is 35,000 characters
    // long.
    for (const auto& xml : cases) EXPECT_FALSE(PropertyList::parse(xml)) << xml.substr(0, 80);
}

TEST(PropertyListParse, TopLevelValuesOtherThanDictionaries) {
    // The parser accepts an array at the top, which the dictionary reader refuses. Reading the
    // real 2.5 as an int drops the fraction and gives 2.
    auto v = PropertyList::parse("<plist version=\"1.0\"><array><integer>-3</integer><real>2.5</real>"
                                 "<false/><string>t</string></array></plist>");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->size(), 4u);
    EXPECT_EQ(v->at(0).asInteger(), -3);
    EXPECT_EQ(v->at(1).asInt(), 2);
    EXPECT_FALSE(v->at(2).asBool());
    EXPECT_EQ(v->at(3).asString(), "t");
}

} // namespace
