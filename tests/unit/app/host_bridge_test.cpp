/*
 * Exercises the global functions that stand between game code and the installed host, using the
 * recording host as the other end. Calls go out with their arguments adapted, texts come back and
 * are put together by the placeholder fillers, and the end of a tweet returns through an integer
 * handle that is looked up to find the layer. The fixture installs the host before each test and
 * withdraws it afterwards, since the bridge is global state.
 */
#include "AppTestSupport.h"
#include "app/HostCallbacks.h"
#include "app/LayerBase.h"
#include "app/NativeBridge.h"
#include "app/TextFormat.h"
#include "app/TweetHandleTable.h"
#include <gtest/gtest.h>

namespace {

class TweetLayer : public LayerBase {
public:
    static TweetLayer* create() {
        auto* layer = new TweetLayer();
        layer->initWithColor({0, 0, 0, 0});
        return eng::autoreleased(layer);
    }
    void SendTweetEnd(int result) override { results.push_back(result); }
    std::vector<int> results;
};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { SetHostBridge(&host); }
    void TearDown() override { SetHostBridge(nullptr); }
    RecordingHost host;
};

} // namespace

TEST(HostBridgeDefaults, WithoutAHostEveryCallAnswersItsDefault) {
    SetHostBridge(nullptr);
    // The start value shows that without a host the output is left alone and not cleared.
    std::string out = "unchanged";
    NativeLocalizedString("AppID", out, -1);
    NativeGetCachesPath(out);
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(NativeIsInternetConnection());
    EXPECT_TRUE(NativeIsSoundPlayEnable());
    EXPECT_TRUE(NativeIsInstalledApp("abc"));
    EXPECT_FALSE(NativeCopySaveDataFromSDCard("/x", "x"));
    EXPECT_FALSE(NativeIsLangJapanese());
    EXPECT_FALSE(NativeIsEnableGameFeat());
    // These calls have no result to compare; they pass by returning normally, even with null
    // arguments and a handle that was never issued.
    NativeOpenURL("http://example.invalid/");
    NativePlayEffectAsync("se00", false);
    NativeSendTweetText(nullptr, nullptr);
    HostSendTweetEnd(12345, 1);
}

TEST_F(HostBridgeTest, InstalledAppAsksAboutTheMakersPackage) {
    NativeIsInstalledApp("abc");
    NativeIsInstalledApp(nullptr);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"IsInstalledApp jp.co.brindlecor.abc", "IsInstalledApp (null)"}));
}

TEST_F(HostBridgeTest, JapaneseOnlyForTheExactLanguageCodeZero) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true}, {"00", false}, {" 0", false}, {"", false}, {"1", false}};
    for (const auto& [code, japanese] : cases) {
        // The text itself is compared: "00" and " 0" would both be zero as numbers, yet neither
        // counts as Japanese.
        host.texts["langCode"] = code;
        EXPECT_EQ(NativeIsLangJapanese(), japanese) << '"' << code << '"';
    }
}

TEST_F(HostBridgeTest, EffectFileAndLoopFlagReachTheHost) {
    NativePlayEffectAsync("se00", false);
    NativePlayEffectAsync("se06", true);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"PlayEffectAsync 0 se00.ogg", "PlayEffectAsync 1 se06.ogg"}));
}

TEST_F(HostBridgeTest, TweetTextUsesTheLocalizedFormatsAsData) {
    host.texts = {{"AppURLFormatGoogle", "https://store.example/app?id=%s"},
                  {"AppID", "jp.co.brindlecor.marrowgate"},
                  {"tweetFormat", "I escaped! %s #marrowgate"}};
    EXPECT_EQ(HostGetTweetText(),
              "I escaped! https://store.example/app?id=jp.co.brindlecor.marrowgate #marrowgate");
    // A stray conversion in a host text stays as written; nothing reads a missing argument.
    host.texts["tweetFormat"] = "%n%x %s %s 100%%";
    EXPECT_EQ(HostGetTweetText(), "%n%x https://store.example/app?id=jp.co.brindlecor.marrowgate %s 100%");
    host.texts.clear();
    EXPECT_EQ(HostGetTweetText(), "");
}

TEST(TextFormat, OnlyTheNamedPlaceholdersAreFilled) {
    struct Case {
        const char* text;
        const char* want;
    };
    // Values 7, 1, 5, 9 are used up in order by %d and %0Nd. Other forms stay as written and use
    // no value, so in "%5d|%09d" the 7 goes to the second; a fifth %d finds no value left and
    // stays too.
    const Case ints[] = {
        {"Room %d cleared in %02d:%02d'%02d", "Room 7 cleared in 01:05'09"},
        {"%d%%", "7%"},
        {"%s %d %f %02x", "%s 7 %f %02x"},
        {"%d %d %d %d %d", "7 1 5 9 %d"},
        {"trailing %", "trailing %"},
        {"%5d|%09d", "%5d|000000007"},
    };
    for (const auto& c : ints) EXPECT_EQ(FormatTextWithInts(c.text, {7, 1, 5, 9}), c.want) << c.text;
    // Text that was put in is not scanned again, so its own %s survives, and just the first
    // placeholder is filled.
    EXPECT_EQ(FormatTextWithString("%s and %s", "a%sb"), "a%sb and %s");
    EXPECT_EQ(FormatTextWithString("%d %s", "x"), "%d x");
}

TEST_F(HostBridgeTest, TweetEndReachesOnlyALiveLayerByItsHandle) {
    TestServices services;
    eng::RefPtr<TweetLayer> layer = TweetLayer::create();
    NativeSendTweetText("hello", layer.get());
    int handle = host.lastTweetHandle;
    ASSERT_GT(handle, 0);
    NativeSendTweetText("again", layer.get());
    EXPECT_EQ(host.lastTweetHandle, handle) << "one handle per layer";

    HostSendTweetEnd(handle, 1);
    HostSendTweetEnd(handle + 1000, 2); // unknown
    HostSendTweetEnd(0, 2);             // zero
    EXPECT_EQ(layer->results, std::vector<int>{1});

    // Releasing the pointer is not enough: the autorelease pool holds a reference of its own until
    // it is drained.
    layer = nullptr;
    eng::AutoreleasePool::drain(); // the layer is freed; its handle is now stale
    HostSendTweetEnd(handle, 1);
    EXPECT_EQ(TweetHandleTable::instance().Find(handle), nullptr);

    // The new layer may sit at the freed one's address, so a late reply must be told apart by the
    // handle.
    eng::RefPtr<TweetLayer> next = TweetLayer::create();
    NativeSendTweetText("new", next.get());
    EXPECT_NE(host.lastTweetHandle, handle) << "handles are never reused";
    HostSendTweetEnd(handle, 1);
    EXPECT_TRUE(next->results.empty());
}
