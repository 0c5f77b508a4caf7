// The app-info pass and the mediation download against the server's HTTP side on loopback: a fresh
// pass, a pass over matching cached icons, a changed icon, icons that fail or never match, an
// installed app, an "-hd" file, hostile indices, lists that are not property lists, and offline.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include "ads/AdMediationManager.h"
#include "ads/CAppInfoDownloadManager.h"
#include "save/CGetMD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using namespace ads_test;

// Runs the app-info and mediation managers against a real HTTP server on loopback. A test writes
// property lists and icons into the content folder, Pass ticks the app-info manager from Init
// until it is idle, and the test then compares the number of requests served, the files in the
// cache folder and the entries the manager offers. The server has to start before the manager is
// made, because the download host contains the port it was given. A ListEntry is one app in a
// served list.
struct ListEntry {
    ListEntry(std::string i, std::string s, std::string m = {})
        : index(std::move(i)), storeId(std::move(s)), md5(std::move(m)) {}
    std::string index;
    std::string storeId;
    std::string md5; // empty: the digest of the server's icon
};

// The lists carry lower-case digests, whatever case HexOf returns. The lambda takes unsigned char
// because tolower is undefined for negative values.
std::string LowerMd5(const std::string& data) {
    std::string hex = CGetMD5::HexOf(data);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return hex;
}

class AppInfoPassTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(content_.path() + "/app_info");
        fs::create_directories(content_.path() + "/ad_info");
        server_ = std::make_unique<http_test::RunningFileServer>(content_.path());
        // A fatal failure here ends SetUp and gtest skips the test's body, so no test runs with a
        // null manager_.
        ASSERT_TRUE(server_->started());
        context_.downloadHost = server_->base();
        context_.caches = caches_.path();
        context_.online = true;
        manager_ = std::make_unique<CAppInfoDownloadManager>(&context_);
    }
    // The manager goes before the server it downloads from. Tests that have already dropped the
    // server are fine, as a reset of an empty pointer does nothing.
    void TearDown() override {
        manager_.reset();
        server_.reset();
    }

    // Different bytes for each index, so an icon stored under the wrong name shows up in a
    // comparison.
    std::string Icon(const std::string& index) const { return "icon bytes of " + index; }
    void ServeIcon(const std::string& index, const std::string& data) {
        WriteFile(content_.path() + "/app_info/app_icon_" + index + ".png", data);
    }
    // Values go into the XML unescaped, so an entry must not contain "&" or "<".
    void ServeList(const std::string& name, const std::vector<ListEntry>& entries) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "<key>root</key>\n<array>\n";
        for (const ListEntry& e : entries) {
            const std::string digest = e.md5.empty() ? LowerMd5(Icon(e.index)) : e.md5;
            xml += "<dict><key>index</key><string>" + e.index + "</string><key>app_id_android</key><string>" +
                   e.storeId + "</string><key>md5_normal</key><string>" + digest + "</string></dict>\n";
        }
        xml += "</array>\n</dict>\n</plist>\n";
        WriteFile(content_.path() + "/app_info/" + name, xml);
    }
    // Writes for each entry an icon that matches the default digest. A test that wants a changed
    // or missing icon has to alter the files after this call, or they are overwritten.
    void ServeApps(const std::vector<ListEntry>& old, const std::vector<ListEntry>& current) {
        ServeList("app_info_list_old.txt", old);
        ServeList("app_info_list.txt", current);
        for (const auto* list : {&old, &current})
            for (const ListEntry& e : *list) ServeIcon(e.index, Icon(e.index));
    }
    // One pass from Init to idle; the requests it made.
    uint64_t Pass() {
        // Without a server the count is 0 before and after, so a pass made after server_.reset()
        // returns 0.
        auto served = [&] { return server_ ? server_->served() : 0; };
        const uint64_t before = served();
        manager_->Init();
        EXPECT_TRUE(RunUntil([&] { return manager_->IsStateIdle(); }, [&] { manager_->tick(1.0f / 60); }));
        return served() - before;
    }
    std::string Dst() const { return caches_.path() + "/app_info"; }
    // Positions in the manager's merged list, not the index strings: with "11" in the old list and
    // "12" in the current one, "12" is position 1.
    std::vector<int> Enabled() const {
        std::vector<int> out;
        manager_->GetEnableAppInfoIndex(out);
        return out;
    }

    TempDir content_{"content"}, save_{"save"}, caches_{"caches"};
    std::unique_ptr<http_test::RunningFileServer> server_;
    // Needs save_ to be constructed already, and manager_ keeps this object's address, so the
    // order of these members matters.
    FakeAdContext context_{save_.path()};
    std::unique_ptr<CAppInfoDownloadManager> manager_;
};

TEST_F(AppInfoPassTest, FreshPassFetchesBothListsAndEveryIconInListOrder) {
    ServeApps({{"11", "com.example.eleven"}}, {{"12", "com.example.twelve"}, {"13", "com.example.thirteen"}});
    EXPECT_EQ(Pass(), 5u); // two lists, three icons
    ASSERT_EQ(manager_->GetAppInfoCount(), 3);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 1, 2}));
    for (const char* index : {"11", "12", "13"})
        EXPECT_EQ(ReadFile(Dst() + "/app_icon_" + std::string(index) + ".png"), Icon(index));
    std::string number, store, url, icon;
    // Entry 1 shows the order of the merge: "11" from the old list is entry 0, and the current
    // list follows with "12".
    manager_->GetAppInfo(1, number, store);
    manager_->GetAppURL(1, url);
    manager_->GetAppIconFileName(1, icon);
    EXPECT_EQ(number, "12");
    EXPECT_EQ(store, "com.example.twelve");
    EXPECT_EQ(url, "https://store.example/details?id=com.example.twelve");
    EXPECT_EQ(icon, Dst() + "/app_icon_12.png");
    EXPECT_GT(context_.Settings()->timeAppInfoDownload, 0);
}

TEST_F(AppInfoPassTest, MatchingCachedIconsAreNotFetchedAgainAndAChangedOneIs) {
    ServeApps({}, {{"21", "a"}, {"22", "b"}});
    // Two lists and two icons. The next pass asks for the lists alone, and the third for the lists
    // and icon 22, which makes 3.
    EXPECT_EQ(Pass(), 4u);
    EXPECT_EQ(Pass(), 2u) << "icons whose digest matches were fetched again";

    ServeIcon("22", "a new picture");
    // The list has to name the new digest too: the manager compares its cached file with the list,
    // so a new picture alone would not be noticed.
    ServeList("app_info_list.txt", {{"21", "a"}, {"22", "b", LowerMd5("a new picture")}});
    EXPECT_EQ(Pass(), 3u);
    EXPECT_EQ(ReadFile(Dst() + "/app_icon_22.png"), "a new picture");
    EXPECT_EQ(ReadFile(Dst() + "/app_icon_21.png"), Icon("21"));
}

TEST_F(AppInfoPassTest, FailingAndMismatchingIconsAreTriedABoundedNumberOfTimes) {
    ServeApps({}, {{"31", "a"}, {"32", "b"}, {"33", "c", std::string(32, '0')}});
    fs::remove(content_.path() + "/app_info/app_icon_32.png"); // 404 for ever
    const int tries = CAppInfoDownloadManager::kMaxIconAttempts;
    // Two lists, one request for icon 31, and the full number of tries each for 32, which is
    // missing, and 33, whose listed digest never matches. With a bound of 3 that would be 2 + 1 +
    // 6 = 9.
    EXPECT_EQ(Pass(), 2u + 1u + 2u * static_cast<unsigned>(tries));
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 2})) << "the missing icon counts, the mismatching file exists";
    EXPECT_FALSE(fs::exists(Dst() + "/app_icon_32.png"));
}

TEST_F(AppInfoPassTest, InstalledAppsAndAppsWithoutIconsAreNotOffered) {
    ServeApps({}, {{"41", "com.example.installed"}, {"42", "com.example.other"}});
    // The bridge asks the host about the package named after the list's identifier.
    context_.installed.insert("jp.co.brindlecor.com.example.installed");
    Pass();
    EXPECT_EQ(Enabled(), std::vector<int>{1});
    std::vector<int> all;
    // The unfiltered call still returns the installed app, so it is left out by the filter and not
    // dropped from the list.
    manager_->GetAppInfoIndex(all, false, -1);
    EXPECT_EQ(all, (std::vector<int>{0, 1}));
    // No pass runs in between: whether an app is offered depends on its icon file being there at
    // the time of the call.
    fs::remove(Dst() + "/app_icon_42.png");
    EXPECT_TRUE(Enabled().empty());
}

TEST_F(AppInfoPassTest, HdFileIsStoredWithoutHdInTheHdFolder) {
    ServeApps({}, {{"51-hd", "a"}, {"52", "b"}});
    const int tries = CAppInfoDownloadManager::kMaxIconAttempts;
    // The digest test looks in the download directory itself, so the "-hd" icon is fetched until the
    // bound for the pass.
    EXPECT_EQ(Pass(), 2u + static_cast<unsigned>(tries) + 1u);
    // The "-hd" leaves the file name and becomes the folder: "51-hd" is stored as
    // hd/app_icon_51.png.
    EXPECT_EQ(ReadFile(Dst() + "/hd/app_icon_51.png"), Icon("51-hd"));
    EXPECT_FALSE(fs::exists(Dst() + "/app_icon_51-hd.png"));
    EXPECT_EQ(ReadFile(Dst() + "/app_icon_52.png"), Icon("52"));
}

TEST_F(AppInfoPassTest, HostileIndicesAreSkippedAndNothingIsWrittenOutside) {
    // Uses ServeList because ServeApps would build icon paths from these indices on the test's own
    // side. Of the six entries only "61" is usable, hence two lists and one icon, 3 requests.
    ServeList("app_info_list_old.txt", {{"../../escaped", "a"}, {"x/y", "b"}, {"..", "c"}, {"", "d"}});
    ServeList("app_info_list.txt", {{"61", "e"}, {"%2e%2e", "f"}});
    ServeIcon("61", Icon("61"));
    EXPECT_EQ(Pass(), 3u);
    EXPECT_EQ(manager_->GetAppInfoCount(), 1);
    EXPECT_EQ(Enabled(), std::vector<int>{0});
    std::vector<std::string> names;
    // Lists the whole cache tree, so one unexpected file or folder fails the comparison. The
    // iteration order is unspecified, hence the sort.
    for (const auto& entry : fs::recursive_directory_iterator(caches_.path()))
        names.push_back(fs::relative(entry.path(), caches_.path()).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"app_info", "app_info/app_icon_61.png", "app_info/app_info_list.txt",
                                        "app_info/app_info_list_old.txt"}));
    EXPECT_FALSE(fs::exists(fs::path(caches_.path()).parent_path() / "escaped"));
}

TEST_F(AppInfoPassTest, AListThatIsNotAPropertyListContributesNothing) {
    ServeApps({}, {{"71", "a"}});
    // The server delivers this file like any other, so it is the parsing that fails and not the
    // download. The entry of the current list must survive that.
    WriteFile(content_.path() + "/app_info/app_info_list_old.txt", "<html>oops</html>");
    Pass();
    EXPECT_EQ(manager_->GetAppInfoCount(), 1);
}

TEST_F(AppInfoPassTest, OfflineWorksWithTheCacheOnly) {
    context_.online = false;
    // The server is still running here, so 0 means that the manager did not ask. With an empty
    // cache there are no entries either.
    EXPECT_EQ(Pass(), 0u);
    EXPECT_EQ(manager_->GetAppInfoCount(), 0);

    context_.online = true;
    ServeApps({}, {{"81", "a"}});
    Pass();
    server_.reset(); // nothing answers any more
    context_.online = false;
    EXPECT_EQ(Pass(), 0u);
    EXPECT_EQ(Enabled(), std::vector<int>{0});
}

TEST_F(AppInfoPassTest, ServerGoneMidwayEndsThePassWithWhatIsCached) {
    ServeApps({}, {{"91", "a"}});
    Pass();
    // The context stays online, so unlike in the offline test the manager does try to connect.
    server_.reset();
    Pass(); // refused connections: lists and icon checks fail, the pass still ends
    EXPECT_EQ(Enabled(), std::vector<int>{0});
}

TEST_F(AppInfoPassTest, MediationSettingsAreDownloadedAndAFailedDownloadKeepsTheCachedFile) {
    WriteFile(content_.path() + "/ad_info/marrowgate_ad_en.plist",
              ReadFile(std::string(MG_SOURCE_DIR) + "/tests/unit/ads/fixtures/order.plist"));
    auto owned = std::make_unique<AdMediationManager>(&context_);
    AdMediationManager* mediation = owned.get();
    mediation->Init();
    // The fake context records calls by name; the first SelectViewAd is the sign that the manager
    // has its settings and has chosen a network.
    auto selected = [&] { return context_.Count("SelectViewAd") > 0; };
    ASSERT_TRUE(RunUntil(selected, [&] { mediation->tick(1.0f / 60); }));
    EXPECT_EQ(mediation->GetNetworks(), (std::vector<std::string>{"netA", "netB", "netC"}));
    EXPECT_TRUE(fs::exists(caches_.path() + "/marrowgate_ad_en.plist"));

    fs::remove(content_.path() + "/ad_info/marrowgate_ad_en.plist"); // now 404
    // Without this the call recorded in the first round would satisfy the wait at once, before the
    // failed download has been dealt with.
    context_.calls.clear();
    mediation->ResetRollover();
    ASSERT_TRUE(RunUntil(selected, [&] { mediation->tick(1.0f / 60); }));
    EXPECT_EQ(context_.Calls("SelectViewAd"), std::vector<std::string>{"SelectViewAd netA"});
}

} // namespace
