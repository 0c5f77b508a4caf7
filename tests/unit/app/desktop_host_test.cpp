/*
 * Checks the desktop host's texts, link opening, save backup, network check and sharing against a
 * throwaway directory with an English and a Japanese string table. Apart from the network test,
 * which uses InternetCheck directly, the tests build a DesktopHost from the fixture's options and
 * read the outcome from return values, the disk, EventsOf or Notices. The sharing tests go in
 * through the native entry points, so they install the host as the bridge first and clear the
 * bridge before the host goes out of scope.
 */
#include "app/HostCallbacks.h"
#include "app/NativeBridge.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/InternetCheck.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name holds only the process id, so the tests of one process use the same directory
        // in turn; clearing it here keeps one test's backup or cache from reaching the next.
        root_ = (fs::temp_directory_path() / ("mg_desktop_" + std::to_string(::getpid()))).string();
        fs::remove_all(root_);
        fs::create_directories(root_ + "/strings");
        // The stream is a temporary, closed at the end of the statement, so the table is complete
        // on disk before a host reads it. The doubled backslash puts a backslash and an n into the
        // table, not a line break.
        std::ofstream(root_ + "/strings/en.txt")
            << "# English\nlangCode = 1\nAppID = jp.co.brindlecor.marrowgate\n"
               "tweetFormat = Out! %s\nEndingMessage1 = Two\\nlines\n"
               "shareTweetURL = https://share.test/post?text=%s\nsharePostURL = mailto:%s\n"
               "shareCopied = Copied\n";
        // This table leaves out AppID on purpose of the lookup test: asking for it in Japanese
        // must give nothing, not the English value.
        std::ofstream(root_ + "/strings/ja.txt") << "langCode = 0\ntweetFormat = 脱出! %s\n";
    }
    void TearDown() override { fs::remove_all(root_); }

    DesktopHostOptions Options(const char* lang = "en") const {
        DesktopHostOptions o;
        o.language = lang;
        o.stringsDir = root_ + "/strings";
        o.cachesDir = root_ + "/cache";
        o.dataDir = root_ + "/data";
        o.recordOnly = true;
        return o;
    }
    std::string root_;
};

} // namespace

TEST_F(DesktopHostTest, TextsByHostLanguageOrLanguageCode) {
    DesktopHost host(Options("en"));
    // Language -1 stands for the host's own language, here "en"; 0 and 1 pick the table whose
    // langCode line has that number.
    EXPECT_EQ(host.LocalizedString("tweetFormat", -1), "Out! %s");
    EXPECT_EQ(host.LocalizedString("tweetFormat", 0), "脱出! %s");
    EXPECT_EQ(host.LocalizedString("tweetFormat", 1), "Out! %s");
    // The two characters backslash and n from the table come back as one real line break.
    EXPECT_EQ(host.LocalizedString("EndingMessage1", -1), "Two\nlines");
    EXPECT_EQ(host.LocalizedString("AppID", 0), std::nullopt) << "missing in Japanese";
    EXPECT_EQ(host.LocalizedString("noSuchKey", -1), std::nullopt);
    DesktopHost ja(Options("ja"));
    EXPECT_EQ(ja.LocalizedString("langCode", -1), "0");
    EXPECT_EQ(host.GetCachesPath(), root_ + "/cache");
    // SetUp makes only the strings directory, so the data directory must have been created by the
    // host.
    EXPECT_TRUE(fs::is_directory(root_ + "/data"));
}

TEST_F(DesktopHostTest, OnlyWebLinksAreOpened) {
    // The scheme is matched without regard to case and something must follow it, so a bare https
    // scheme fails. A line break inside an otherwise good address also makes it fail.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/", true}, {"HTTPS://example.com/a?b=c", true}, {"https://", false},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},      {"-h", false},
        {"http://x/\n--help", false},  {"ftp://example.com", false},        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(DesktopHost::IsWebURL(url), ok) << url;

    DesktopHost host(Options());
    host.OpenURL("file:///etc/passwd");
    host.OpenURL("https://example.com/page");
    // The refused file address leaves no event at all, so the list holds just the second call.
    EXPECT_EQ(host.EventsOf(HostEvent::OpenURL), std::vector<std::string>{"https://example.com/page"});
}

TEST_F(DesktopHostTest, SaveBackupIsCopiedAndRestoredOnlyWhenLost) {
    DesktopHost host(Options());
    std::string save = root_ + "/data/UserDefault.xml";
    std::ofstream(save) << "first";
    host.CopySaveDataToSDCard(save, "UserDefault.xml");
    std::string backup = root_ + "/data/backup/UserDefault.xml";
    ASSERT_TRUE(fs::exists(backup));
    // A restore never overwrites a save that is present, which is why the save is removed before
    // the next attempt.
    EXPECT_FALSE(host.CopySaveDataFromSDCard(save, "UserDefault.xml")) << "the save exists";
    fs::remove(save);
    EXPECT_TRUE(host.CopySaveDataFromSDCard(save, "UserDefault.xml"));
    std::ifstream in(save);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
    EXPECT_FALSE(host.CopySaveDataFromSDCard(save, "../evil"));
}

TEST_F(DesktopHostTest, InternetCheckConnectsOrIsForced) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
    // then reads back which port it was. A fixed number could collide with another program.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);

    // No accept call is needed: the system completes connections to a listening socket and queues
    // them. Once the listener is closed, the same port refuses.
    EXPECT_TRUE(InternetCheck::CanConnect("127.0.0.1", port, 1000));
    ::close(listener);
    EXPECT_FALSE(InternetCheck::CanConnect("127.0.0.1", port, 1000));

    InternetCheck check("127.0.0.1", port);
    EXPECT_FALSE(check.IsConnected());
    // The port is closed by now, so a true answer can come only from the forced state.
    check.SetForced(true);
    EXPECT_TRUE(check.IsConnected());
    check.SetForced(false);
    EXPECT_FALSE(check.IsConnected());
}

TEST_F(DesktopHostTest, TweetIsRecordedAndEndsOnTheNextFrame) {
    DesktopHost host(Options());
    host.Install();
    // The English format is "Out! %s"; with no text to fill in, the placeholder vanishes and the
    // space before it stays.
    EXPECT_EQ(HostGetTweetText(), "Out! ");
    NativeSendTweetText("hello", nullptr);
    EXPECT_EQ(host.EventsOf(HostEvent::Tweet), std::vector<std::string>{"hello"});
    EXPECT_TRUE(host.Notices().empty()) << "the share page opens; nothing to tell";
    // The bridge is shared by the whole process and points at a local object, so it is cleared
    // before that object is destroyed.
    SetHostBridge(nullptr);
}

// The tweet's text rides whole in the share page's query; a share format that is not a web page (a
// mailto: here) is never handed to the browser: the text goes to the clipboard, with a notice.
TEST_F(DesktopHostTest, SharesOpenTheSharePageOrCopyTheText) {
    DesktopHost host(Options());
    host.Install();
    NativeSendTweetText("A&B é?", nullptr);
    // Reserved characters must be escaped or they would split the query: & becomes %26, the space
    // %20 and ? %3F, while é becomes its two UTF-8 bytes, %C3%A9. The letters A and B pass
    // unchanged.
    EXPECT_EQ(host.EventsOf(HostEvent::Share),
              std::vector<std::string>{"https://share.test/post?text=A%26B%20%C3%A9%3F"});
    host.ShowPostFacebookView();
    // The count is still the 1 from the tweet above, so the second share opened no page and shows
    // up as a ShareCopied event instead.
    EXPECT_EQ(host.EventsOf(HostEvent::Share).size(), 1u);
    ASSERT_EQ(host.EventsOf(HostEvent::ShareCopied).size(), 1u);
    EXPECT_EQ(host.EventsOf(HostEvent::ShareCopied)[0].rfind("Out! ", 0), 0u);
    ASSERT_EQ(host.Notices().size(), 1u);
    EXPECT_EQ(host.Notices()[0].text, "Copied");
    host.TickNotices(10);
    EXPECT_TRUE(host.Notices().empty());
    SetHostBridge(nullptr);
}
