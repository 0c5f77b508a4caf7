// The save as a file: exported and imported back with the progress, and files the start's check would
// refuse (cut short, another program's XML, none at all) refused with the current save unchanged.
#include "front/SaveTransfer.h"

#include "engine/core/Random.h"
#include "save/CSettings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next call opens the file. An existing file is replaced, not appended to.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class SaveTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process ID and test name together keep tests that run side by side out of each other's
        // directories.
        root_ =
            (fs::temp_directory_path() / ("mg_transfer_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
        // A directory left by an earlier process with the same ID would bring its saves into this
        // test.
        fs::remove_all(root_);
        fs::create_directories(root_);
        eng::SeedRandom(99);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Dir(const char* name) const { return root_ + "/" + name; }
    // Loads before it writes, so the fields it does not set keep what Load gave them.
    static void Progress(const std::string& dir, int clearTime, const char* nickname) {
        CSettings s(dir);
        s.Load();
        s.firstClearTimeRoom[0] = clearTime;
        s.avatarInfo.nickName = nickname;
        s.Save();
    }
    // Reads through a new CSettings, so the values come from the file and not from an object still
    // in memory.
    static std::pair<int, std::string> Loaded(const std::string& dir) {
        CSettings s(dir);
        s.Load();
        return {s.firstClearTimeRoom[0], s.avatarInfo.nickName};
    }
    std::string root_;
};

TEST_F(SaveTransferTest, ExportedSaveComesBackOnAnotherDevice) {
    Progress(Dir("phone"), 20000, "Kai");
    std::string error;
    const std::string file = root_ + "/marrowgate-save.xml";
    ASSERT_TRUE(front::ExportSave(Dir("phone"), file, error)) << error;
    // Another device with a save of its own: the imported one takes its place.
    Progress(Dir("tablet"), 0, "Mia");
    ASSERT_TRUE(front::ImportSave(Dir("tablet"), file, error)) << error;
    EXPECT_EQ(Loaded(Dir("tablet")), std::make_pair(20000, std::string("Kai")));
    // The import must leave no import-check entry behind in the save directory.
    EXPECT_FALSE(fs::exists(Dir("tablet") + "/import-check"));

    // Nothing to export before the first save.
    fs::create_directories(Dir("new"));
    // The directory exists but holds no save, so the refusal comes from the missing file.
    EXPECT_FALSE(front::ExportSave(Dir("new"), root_ + "/none.xml", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SaveTransferTest, FilesTheStartWouldRefuseChangeNothing) {
    Progress(Dir("phone"), 20000, "Kai");
    const std::string whole = Read(Dir("phone") + "/UserDefault.xml");
    Progress(Dir("here"), 3000, "Mia");
    const std::string current = Read(Dir("here") + "/UserDefault.xml");
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"another program's XML",
         "<?xml version=\"1.0\"?>\n<userDefaultRoot><volume>3</volume></userDefaultRoot>\n"},
        {"not XML", "PK\x03\x04 a zip file"},
        {"empty", ""},
    };
    for (const auto& c : bad) {
        const std::string file = root_ + "/bad.xml";
        Write(file, c.bytes);
        std::string error;
        EXPECT_FALSE(front::ImportSave(Dir("here"), file, error)) << c.name;
        // The message has to tell the player that the current save was kept, not just that the
        // import failed.
        EXPECT_NE(error.find("kept"), std::string::npos) << c.name << ": " << error;
        // Comparing bytes also catches a rewrite that would load to the same values.
        EXPECT_EQ(Read(Dir("here") + "/UserDefault.xml"), current) << c.name;
    }
    std::string error;
    // A path with no file behind it must be refused too, and the save must still load as before.
    EXPECT_FALSE(front::ImportSave(Dir("here"), root_ + "/missing.xml", error));
    EXPECT_EQ(Loaded(Dir("here")), std::make_pair(3000, std::string("Mia")));
}

} // namespace
