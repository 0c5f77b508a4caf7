#pragma once
// Shared pieces of the ad and cross-promotion tests: a context of the ad managers' own and a host
// (both record what they are asked, and answer with a caches directory, an internet switch, installed
// packages and texts), and a services object with its own save directory for the screens.
#include "ads/AdContext.h"
#include "app/GameAppBase.h"
#include "app/HostBridge.h"
#include "app/TextureUpdateManager.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/FileUtils.h"
#include "save/CSettings.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ads_test {

namespace fs = std::filesystem;

// What a fake was asked, one line per call ("SelectViewAd netA").
struct CallLog {
    std::vector<std::string> calls;

    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

// The answers both fakes give.
struct FakeAnswers {
    std::map<std::string, std::string> texts = {
        {"AdMediationFileName", "marrowgate_ad_en.plist"},
        {"adFileName1", "my_ad_0.png"},
        {"adBackFileName", ""},
        {"AppURLFormatGoogle", "https://store.example/details?id=%s"},
        {"langCode", "1"},
    };
    std::string caches;
    std::string downloadHost = "http://127.0.0.1:9"; // nothing listens there
    bool online = false;
    std::set<std::string> installed; // package names as the host sees them
};

// The ad managers' context with a settings store of its own: no services object, no host.
class FakeAdContext : public AdContext, public CallLog, public FakeAnswers {
public:
    explicit FakeAdContext(const std::string& saveDir) : settings(saveDir) {}
    CSettings settings;

    CSettings* Settings() override { return &settings; }
    std::string String(const char* key) override {
        auto it = texts.find(key);
        return it == texts.end() ? std::string() : it->second;
    }
    bool IsInternetConnection() override { return online; }
    std::string CachesPath() override { return caches; }
    std::string DownloadHost() override { return downloadHost; }
    std::string AppStoreURL(const std::string& storeId) override {
        return "https://store.example/details?id=" + storeId;
    }
    bool IsInstalledApp(const std::string& name) override {
        return installed.count("jp.co.brindlecor." + name) > 0;
    }
    bool IsEnableIconAds() override { return false; }
    void SelectViewAd(const std::string& network) override { calls.push_back("SelectViewAd " + network); }
    void ShowPopupAdView(int type) override { calls.push_back("ShowPopupAdView " + std::to_string(type)); }
};

class AdsHost : public HostBridge, public CallLog, public FakeAnswers {
public:
    std::optional<std::string> LocalizedString(const std::string& key, int) override {
        auto it = texts.find(key);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    void ShowAdBanner() override { calls.push_back("showAdBanner"); }
    void HideAdBanner() override { calls.push_back("hideAdBanner"); }
    bool DrawsAdBanner() override { return drawsBanner; }
    void SelectViewAd(const std::string& name) override { calls.push_back("SelectViewAd " + name); }
    void ShowPopupAdView(int type) override { calls.push_back("ShowPopupAdView " + std::to_string(type)); }
    bool drawsBanner = false;
    void ShowGameFeatAdView() override { calls.push_back("ShowGameFeatAdView"); }
    bool IsInternetConnection() override { return online; }
    bool IsInstalledApp(const char* package) override { return package && installed.count(package) > 0; }
    void OpenURL(const std::string& url) override { calls.push_back("OpenURL " + url); }
    std::optional<std::string> GetCachesPath() override { return caches; }
    void ShowMyAppWebView() override { calls.push_back("ShowMyAppWebView"); }
    void PlayEffectAsync(int, const std::string& file) override {
        calls.push_back("PlayEffectAsync " + file);
    }
};

// A fresh directory below the system's temporary one, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path_ = (fs::temp_directory_path() /
                 ("mg_ads_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)))
                    .string();
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    static inline int counter_ = 0;
};

// The services with a settings store of their own.
class AdsServices : public GameAppBase {
public:
    explicit AdsServices(const std::string& saveDir) {
        SetSetting(std::make_unique<CSettings>(saveDir));
        SetTextureUpdateManager(std::make_unique<TextureUpdateManager>());
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Runs the main thread's tasks and fn every few milliseconds until done() or the time runs out.
inline bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        eng::DrainMainThreadTasks();
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

} // namespace ads_test
