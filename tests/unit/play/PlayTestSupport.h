/*
 * Starts the app without network access to the game server and on an empty first scene, then lets
 * a test step it frame by frame. Time moves by the dt passed to Frame, so long waits cost no real
 * time and runs are repeatable with the fixed random seed. What the app asks of the platform lands
 * in PlayTestHost, where tests read it back.
 */
#pragma once
// A running GameApp with a recording host and audio, its save data in a fresh directory, and the
// generated assets, for the tests of the in-game layer, the room base and the player.
#include "app/HostBridge.h"
#include "composition/GameApp.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class PlayTestHost : public HostBridge {
public:
    bool online = false;
    std::vector<std::string> effects; // names without ".ogg"
    std::vector<std::string> tweets;
    std::vector<int> tweetHandles;

    std::optional<std::string> LocalizedString(const std::string& key, int) override {
        // The %d makes this a format string; with room 1 the tweet begins "Room 1 cleared".
        if (key == "StageClearTweetText") return std::string("Room %d cleared");
        if (key == "langCode") return std::string("1");
        return key;
    }
    bool IsInternetConnection() override { return online; }
    void PlayEffectAsync(int, const std::string& file) override {
        // A name without a dot is kept whole, because substr takes the npos from rfind as "to the
        // end".
        effects.push_back(file.substr(0, file.rfind('.')));
    }
    void SendTweetText(const char* text, int handle) override {
        tweets.emplace_back(text ? text : "");
        tweetHandles.push_back(handle);
    }
    size_t CountEffect(const std::string& name) const {
        return std::count(effects.begin(), effects.end(), name);
    }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID separates test programs running at once, the counter the tests within one
        // of them.
        dir_ = (std::filesystem::temp_directory_path() /
                ("mg_play_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)))
                   .string();
        std::filesystem::create_directories(dir_);
        eng::FileUtils::instance().setResourceDirectory(MG_TEST_ASSET_DIR);
        eng::FileUtils::instance().setWritablePath(dir_);
        eng::SetAudioEngine(std::make_unique<eng::RecordingAudioEngine>());
        SetHostBridge(&host);
        app = std::make_unique<GameApp>();
        app->SetRandomSeed(1);
        app->SetSettingsDirectory(dir_);
        app->SetSocketManagerEnabled(false);
        app->SetFirstSceneFactory([] { return eng::Scene::create(); });
        ASSERT_TRUE(app->run());
        Frame();
    }

    void TearDown() override {
        // The scenes go first and the pool is drained while the app still exists; the host is
        // unhooked after the app, which may use it until then.
        eng::Director::instance().reset();
        eng::AutoreleasePool::drain();
        app.reset();
        SetHostBridge(nullptr);
        std::filesystem::remove_all(dir_);
    }

    void Frame(float dt = 1.0f / 60) { eng::Director::instance().mainLoop(dt, false); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    eng::Scene* Running() { return eng::Director::instance().getRunningScene(); }
    // Takes two frames, so the clock moves on by 1/30 s and the app sees the press before the
    // release.
    void Tap(float x, float y) {
        eng::Director::instance().handleTouchesBegin({{0, {x, y}}});
        Frame();
        eng::Director::instance().handleTouchesEnd({{0, {x, y}}});
        Frame();
    }

    PlayTestHost host;
    std::unique_ptr<GameApp> app;
    std::string dir_;
    static inline int counter_ = 0;
};
