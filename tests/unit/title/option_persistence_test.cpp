// The option switches survive a restart: the headless game runs twice on the same save directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. Run passes it to posix_spawn so that the game gets
// the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Each test plays several game processes in turn over one directory. Nothing but the files under
// save passes from one Run to the next, so a value seen by a later run must have been written to
// disk by an earlier one.
class OptionPersistenceTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("mg_option_" + std::to_string(::getpid()))).string();
        // The path depends only on the process ID, so tests in one process share it, and a killed
        // run may have left it behind. Clearing it first makes the first Run start with no saved
        // settings.
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/save");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the script text in the headless game on the shared save directory; the exit status.
    int Run(const std::string& name, const std::string& text) {
        const std::string script = dir_ + "/" + name + ".play";
        std::ofstream(script) << text;
        const std::string program = std::string(MG_BINARY_DIR) + "/desktop/marrowgate";
        std::vector<std::string> args = {program, "--headless", "--strict-art", "--script",
                                         script,  "--save-dir", dir_ + "/save"};
        // argv holds pointers into the strings of args, so args must stay alive and unchanged
        // until the spawn. The null at the end marks the end of the list for posix_spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // A failed spawn, a failed wait and a death by signal all give -1, which no real exit
        // status (0 to 255) can equal.
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string dir_;
};

TEST_F(OptionPersistenceTest, SwitchesChangedOnTheOptionScreenAreThereAfterARestart) {
    if (!fs::exists(std::string(MG_BINARY_DIR) + "/desktop/marrowgate")) GTEST_SKIP() << "no game binary";
    ASSERT_EQ(Run("first", "save avatarInfo.nickName Kai\n"
                           "start title\n"
                           "waitsec 1\n"
                           "tap 296 24\n"
                           "until scene option 2\n"
                           "waitsec 0.5\n"
                           "tap 88 124\n"
                           "tap 232 124\n"
                           "tap 24 24\n"
                           "until scene title 2\n"),
              0);
    // The expectations stand before the title starts, so they check what was loaded, not what a
    // tap did. Only music is tapped this time, which takes the pair from 0, 0 to 1, 0.
    ASSERT_EQ(Run("second", "expect setting settingMusic 0\n"
                            "expect setting settingSound 0\n"
                            "start title\n"
                            "waitsec 1\n"
                            "tap 296 24\n"
                            "until scene option 2\n"
                            "waitsec 0.5\n"
                            "tap 88 124\n"
                            "tap 24 24\n"
                            "until scene title 2\n"),
              0);
    // The unequal pair 1, 0 shows that the two switches are stored apart and that switching back
    // on is saved too.
    EXPECT_EQ(Run("third", "expect setting settingMusic 1\n"
                           "expect setting settingSound 0\n"
                           "start title\n"
                           "waitsec 0.5\n"),
              0);
}

// The last expectation of the first script proves that the tap landed. Without it a missed tap
// would also leave music at 1 and the second run would pass for the wrong reason.
TEST_F(OptionPersistenceTest, SwitchesAreSavedOnlyWhenTheScreenIsClosed) {
    if (!fs::exists(std::string(MG_BINARY_DIR) + "/desktop/marrowgate")) GTEST_SKIP() << "no game binary";
    // The run ends with the option screen still open: the switch changed in memory only.
    ASSERT_EQ(Run("open", "save avatarInfo.nickName Kai\n"
                          "start title\n"
                          "waitsec 1\n"
                          "tap 296 24\n"
                          "until scene option 2\n"
                          "waitsec 0.5\n"
                          "tap 88 124\n"
                          "expect setting settingMusic 0\n"),
              0);
    EXPECT_EQ(Run("after", "expect setting settingMusic 1\n"), 0);
}

} // namespace
