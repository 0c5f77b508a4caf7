// A save that cannot reach the disk is told to the player once, in their language, on screen and on the
// terminal; every later save tries again, and the first that works says so.
#include "SaveTestHost.h"
#include "app/HostBridge.h"
#include "app/NativeSettingsHost.h"
#include "engine/core/Log.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/UserDefault.h"
#include "save/CSettings.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Fault = eng::UserDefault::FlushFault;

namespace {

std::vector<std::string> NoticeTexts(const DesktopHost& host) {
    std::vector<std::string> texts;
    for (const HostNotice& n : host.Notices()) texts.push_back(n.text);
    return texts;
}

} // namespace

TEST(SaveNotice, ToldOnceWhenSavingStopsAndOnceWhenItWorksAgain) {
    const std::string root =
        (fs::temp_directory_path() / ("mg_notice_" + std::to_string(::getpid()))).string();
    eng::MarkMainThread();
    eng::SetLogQuiet(true);
    struct Case {
        const char* lang;
        Fault fault;
        std::string failed, again;
    } cases[] = {
        {"en", Fault::Write, "Progress cannot be saved: the disk is full", "Progress is saved again"},
        {"en", Fault::Open, "Progress cannot be saved: the save folder is read-only",
         "Progress is saved again"},
        {"en", Fault::Rename, "Progress cannot be saved: Invalid cross-device link",
         "Progress is saved again"},
        {"ja", Fault::Write, "進行状況を保存できません: ディスクがいっぱいです",
         "進行状況の保存が再びできるようになりました"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        DesktopHost host(SaveTestHostOptions(root, c.lang));
        SetHostBridge(&host);
        CSettings s(root + "/data", &NativeSettingsHost());
        s.Load();
        s.Save();
        EXPECT_TRUE(NoticeTexts(host).empty()) << "saving works: nothing to say";

        s.store().setFlushFaultForTesting(c.fault);
        ::testing::internal::CaptureStderr();
        s.firstClearTimeRoom[0] = 1234;
        s.Save();
        s.Save();
        // The second failure comes from a worker thread, as the socket manager's saves do: still no
        // second notice, and the frame loop's notices are touched on the main thread only.
        std::thread([&] { s.Save(); }).join();
        eng::DrainMainThreadTasks();
        std::string terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(NoticeTexts(host), std::vector<std::string>{c.failed}) << c.lang;
        EXPECT_EQ(terminal, c.failed + "\n") << c.lang;

        s.store().setFlushFaultForTesting(Fault::None);
        ::testing::internal::CaptureStderr();
        std::thread([&] { s.Save(); }).join();
        EXPECT_EQ(NoticeTexts(host).size(), 1u) << "the notice waits for the main thread";
        eng::DrainMainThreadTasks();
        s.Save();
        terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(NoticeTexts(host), (std::vector<std::string>{c.failed, c.again})) << c.lang;
        EXPECT_EQ(terminal, c.again + "\n") << c.lang;
        CSettings back(root + "/data", &NativeSettingsHost());
        back.Load();
        EXPECT_EQ(back.firstClearTimeRoom[0], 1234) << "the save after the failures kept the progress";
        SetHostBridge(nullptr);
    }
    eng::SetLogQuiet(false);
    fs::remove_all(root);
}
