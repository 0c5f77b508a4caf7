// A process that saves over and over is killed at random moments; every launch after a kill must find
// the last save it finished or the one it was writing, and never lose the progress made before.
#include "SaveTestHost.h"
#include "app/HostBridge.h"
#include "app/NativeSettingsHost.h"
#include "engine/core/Log.h"
#include "save/CSettings.h"
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 40;

void SetProgress(CSettings& s) {
    for (int i = 0; i < CSettings::kRoomCount; ++i) s.firstClearTimeRoom[i] = 1000 + i;
    s.bestClearTime = 54321;
    s.avatarInfo.nickName = "Kai";
}

// Saves forever, telling the parent the play count of each save that returned.
[[noreturn]] void SaveForever(const std::string& dir, int report) {
    CSettings s(dir, &NativeSettingsHost());
    s.Load();
    for (int n = s.playCount + 1;; ++n) {
        s.playCount = n;
        s.Save();
        if (::write(report, &n, sizeof n) != sizeof n) ::_exit(2);
    }
}

} // namespace

TEST(KillDuringSave, EveryKillLeavesTheOldOrTheNewSave) {
    const std::string root = (fs::temp_directory_path() / ("mg_kill_" + std::to_string(::getpid()))).string();
    fs::remove_all(root);
    DesktopHost host(SaveTestHostOptions(root));
    SetHostBridge(&host);
    const std::string dir = root + "/data";
    {
        CSettings s(dir, &NativeSettingsHost());
        s.Load();
        SetProgress(s);
        s.Save();
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    int confirmed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            eng::SetLogQuiet(true);
            SaveForever(dir, fds[1]);
        }
        ::close(fds[1]);
        // Wait for a few finished saves (a condition, not a delay), then kill at a random moment.
        for (int want = int(rng() % 3); want > 0; --want) {
            int n = 0;
            ASSERT_EQ(::read(fds[0], &n, sizeof n), ssize_t(sizeof n));
            confirmed = n;
        }
        ::usleep(rng() % 4000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
        for (int n = 0; ::read(fds[0], &n, sizeof n) == ssize_t(sizeof n);) confirmed = n;
        ::close(fds[0]);

        CSettings back(dir, &NativeSettingsHost());
        eng::SetLogQuiet(true);
        back.Load();
        eng::SetLogQuiet(false);
        EXPECT_TRUE(back.playCount == confirmed || back.playCount == confirmed + 1)
            << "kill " << kill << " (seed " << seed << "): play count " << back.playCount << " after "
            << confirmed << " finished saves";
        CSettings expected(root + "/expected");
        SetProgress(expected);
        for (int i = 0; i < CSettings::kRoomCount; ++i)
            ASSERT_EQ(back.firstClearTimeRoom[i], expected.firstClearTimeRoom[i])
                << "kill " << kill << " (seed " << seed << ") lost room " << i;
        ASSERT_EQ(back.avatarInfo.nickName, "Kai") << "kill " << kill << " (seed " << seed << ")";
        confirmed = back.playCount;
    }
    SetHostBridge(nullptr);
    fs::remove_all(root);
}
