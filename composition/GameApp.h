#pragma once
// The game's single application object: starts the services (its socket manager among them) and the
// launch scene, pauses and resumes with the app, and knows every screen, so it takes one screen to
// another for them (ScreenSwitch).
#include "app/GameAppBase.h"
#include "app/ScreenSwitch.h"
#include "engine/core/Application.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace eng {
class Scene;
}
class AdContext;
class AdMediationManager;
class CAppInfoDownloadManager;
class GameApp : public eng::Application, public GameAppBase, public ScreenSwitch {
public:
    GameApp();
    ~GameApp() override;

    // The running GameApp, or null.
    static GameApp* shared();
    static GameApp* getInstance() { return shared(); }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    virtual void applicationDidBecomeActive() {}

    static void TouchCancel();

    eng::Scene* TitleScene() override;
    eng::Scene* GameScene(int roomIndex, bool timeAttack) override;

    // Set by a front end before run().
    // A fixed random seed in place of the time (the play-script runner's "seed").
    void SetRandomSeed(long seed) { seed_ = seed; }
    // Keeps the save data in this directory instead of the engine's writable directory.
    void SetSettingsDirectory(const std::string& dir) { settingsDirectory_ = dir; }
    // The first scene in place of the launch scene.
    void SetFirstSceneFactory(std::function<eng::Scene*()> factory) { firstScene_ = std::move(factory); }
    // Starts without a socket manager (tests without the online module's needs).
    void SetSocketManagerEnabled(bool enabled) { socketManagerEnabled_ = enabled; }

private:
    // What the ad managers see of the services; declared before them, as they keep it.
    std::unique_ptr<AdContext> adContext_;
    std::unique_ptr<CAppInfoDownloadManager> appInfoDownloadManager_;
    std::unique_ptr<AdMediationManager> adMediationManager_;
    bool musicWasPlaying_ = false;
    std::optional<long> seed_;
    std::string settingsDirectory_;
    std::function<eng::Scene*()> firstScene_;
    bool socketManagerEnabled_ = true;
};
