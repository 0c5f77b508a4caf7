// The save holds the account ID: its folder, the backup folder beside it and every file in them are
// readable by the player alone, on a first launch and after a start over a folder an older version left
// open to everyone.
#include "SaveTestHost.h"
#include "app/HostBridge.h"
#include "app/NativeSettingsHost.h"
#include "save/CSettings.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class SavePermissions : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("mg_perm_" + std::to_string(::getpid()))).string();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        SetHostBridge(nullptr);
        fs::remove_all(root_);
    }
    DesktopHostOptions Options() const { return SaveTestHostOptions(root_); }
    std::string Data(const std::string& name = "") const {
        return root_ + "/data" + (name.empty() ? "" : "/" + name);
    }
    std::string root_;
};

} // namespace

TEST_F(SavePermissions, FirstLaunchMakesThemPrivate) {
    DesktopHost host(Options());
    SetHostBridge(&host);
    CSettings s(Data(), &NativeSettingsHost());
    s.Load();
    s.avatarInfo.accountID = "0123456789abcdef0123456789abcdef";
    s.Save();
    EXPECT_EQ(ModeOf(Data()), 0700u);
    EXPECT_EQ(ModeOf(Data("UserDefault.xml")), 0600u);
    EXPECT_EQ(ModeOf(Data("backup")), 0700u);
    EXPECT_EQ(ModeOf(Data("backup/UserDefault.xml")), 0600u);
}

TEST_F(SavePermissions, StartTightensWhatAnOlderVersionLeftOpen) {
    fs::create_directories(Data("backup"));
    for (const char* name : {"UserDefault.xml", "UserDefault.xml.damaged-1", "backup/UserDefault.xml"}) {
        std::ofstream(Data(name)) << "<?xml version=\"1.0\"?><userDefault/>";
        ::chmod(Data(name).c_str(), 0644);
    }
    ::chmod(Data().c_str(), 0755);
    ::chmod(Data("backup").c_str(), 0755);
    // A link in the folder is not followed: what it names is not the game's to change.
    const std::string outside = root_ + "/outside.txt";
    std::ofstream(outside) << "someone else's";
    ::chmod(outside.c_str(), 0644);
    fs::create_symlink(outside, Data("link"));

    DesktopHost host(Options());
    EXPECT_EQ(ModeOf(Data()), 0700u);
    EXPECT_EQ(ModeOf(Data("backup")), 0700u);
    for (const char* name : {"UserDefault.xml", "UserDefault.xml.damaged-1", "backup/UserDefault.xml"})
        EXPECT_EQ(ModeOf(Data(name)), 0600u) << name;
    EXPECT_EQ(ModeOf(outside), 0644u);
}
