/*
 * Lets tests run the application shell without a real device and see what it asked for. The host
 * writes its requests to a log of plain strings, name first and then the arguments after spaces,
 * so a test can compare the whole log or count entries by prefix. The questions about sound and
 * network are answered from public flags and leave no entry. The services object builds its
 * settings and registry on construction and deletes its directory on destruction.
 */
#pragma once
// Shared pieces of the application-shell tests: a host that records what it is asked and answers
// from a table, and a services object with its own save directory.
#include "app/GameAppBase.h"
#include "app/HostBridge.h"
#include "app/TextureUpdateManager.h"
#include "save/CSettings.h"
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class RecordingHost : public HostBridge {
public:
    std::map<std::string, std::string> texts;
    bool soundAllowed = true;
    bool online = true;
    std::vector<std::string> calls;

    // The table is keyed by text name alone, so the language changes the log entry but not the
    // answer. A key that is not in the table is logged too, and gives nullopt.
    std::optional<std::string> LocalizedString(const std::string& key, int lang) override {
        calls.push_back("LocalizedString " + key + " " + std::to_string(lang));
        auto it = texts.find(key);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    void SendTweetText(const char* text, int handle) override {
        // A null pointer is logged as "(null)", because building a std::string from null is
        // undefined.
        calls.push_back("SendTweetText " + std::string(text ? text : "(null)") + " " +
                        std::to_string(handle));
        lastTweetHandle = handle;
    }
    void ShowAdBanner() override { calls.push_back("showAdBanner"); }
    void HideAdBanner() override { calls.push_back("hideAdBanner"); }
    void ShowPopupAdView(int type) override { calls.push_back("ShowPopupAdView " + std::to_string(type)); }
    bool IsSoundPlayEnable() override { return soundAllowed; }
    bool IsInternetConnection() override { return online; }
    bool IsInstalledApp(const char* package) override {
        calls.push_back("IsInstalledApp " + std::string(package ? package : "(null)"));
        return false;
    }
    void OpenURL(const std::string& url) override { calls.push_back("OpenURL " + url); }
    void PlayEffectAsync(int loop, const std::string& file) override {
        calls.push_back("PlayEffectAsync " + std::to_string(loop) + " " + file);
    }
    void PlayBackgroundMusicAsync(const std::string& file) override {
        calls.push_back("PlayBackgroundMusicAsync " + file);
    }

    int lastTweetHandle = 0;
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        // rfind with position 0 can match only at the start of the entry, so this is a prefix
        // test. The prefix "ShowPopupAdView 3" would also count an entry for type 30, and an empty
        // prefix counts the whole log.
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// GameAppBase with a settings store in a fresh directory and a texture registry.
class TestServices : public GameAppBase {
public:
    TestServices() {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for several objects in one process. Anything left under the same name is removed before
        // the settings are created on it.
        dir_ = (std::filesystem::temp_directory_path() /
                ("mg_app_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)))
                   .string();
        std::filesystem::remove_all(dir_);
        SetSetting(std::make_unique<CSettings>(dir_));
        SetTextureUpdateManager(std::make_unique<TextureUpdateManager>());
    }
    ~TestServices() override { std::filesystem::remove_all(dir_); }
    const std::string& dir() const { return dir_; }
    // The rotation is a plain pointer that the caller goes on owning; null takes it away again.
    void UseAdRotation(AdRotation* rotation) { SetAdManagers(nullptr, nullptr, rotation, {}); }

private:
    std::string dir_;
    static inline int counter_ = 0;
};
