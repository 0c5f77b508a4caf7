/*
 * Starts, pauses and resumes the game, and builds the title and game scenes for screens that ask
 * through ScreenSwitch. The constructor hands this object and its two ad managers to the services
 * before launch; launching then seeds the random numbers, loads the settings, creates the
 * remaining services and runs the first scene. The ad managers are given an adapter that forwards
 * to this same object, so the links between them must be cut before either side is destroyed.
 * Going to the background records whether music was playing, and the return to the foreground
 * relies on that flag.
 */
#include "composition/GameApp.h"

#include "ads/AdContext.h"
#include "ads/AdMediationManager.h"
#include "ads/CAppInfoDownloadManager.h"
#include "app/LayerBase.h"
#include "app/NativeBridge.h"
#include "app/NativeSettingsHost.h"
#include "app/TextFormat.h"
#include "app/TextureUpdateManager.h"
#include "composition/LaunchLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "play/GameMainLayer.h"
#include "save/CSettings.h"
#include "title/TitleLayer.h"
#include <ctime>

namespace {
// Holds a plain reference to the application that owns it, so it must not outlive that object.
class ServicesAdContext final : public AdContext {
public:
    explicit ServicesAdContext(GameAppBase& services) : services_(services) {}
    CSettings* Settings() override { return services_.GetSetting(); }
    std::string String(const char* key) override { return services_.GetString(key); }
    bool IsInternetConnection() override { return services_.IsInternetConnection(); }
    // The service fills path in place; if it writes nothing, the caller gets an empty string.
    std::string CachesPath() override {
        std::string path;
        services_.GetCachesPath(path);
        return path;
    }
    std::string DownloadHost() override { return services_.GetGameSettings().downloadHost; }
    std::string AppStoreURL(const std::string& storeId) override {
        std::string format;
        services_.GetAppStoreLinkFormat(0, format);
        return FormatTextWithString(format, storeId);
    }
    bool IsInstalledApp(const std::string& name) override { return services_.IsInstalledApp(name.c_str()); }
    bool IsEnableIconAds() override { return services_.IsEnableIMobileIconAdView(); }
    void SelectViewAd(const std::string& network) override { services_.SelectViewAd(network.c_str()); }
    void ShowPopupAdView(int type) override { services_.ShowPopupAdView(type); }

private:
    GameAppBase& services_;
};
} // namespace

// The base classes are complete before any member is built, so the adapter can already bind to
// *this as a GameAppBase. The managers are passed on as raw pointers and stay owned here.
GameApp::GameApp()
    : adContext_(std::make_unique<ServicesAdContext>(*this)),
      appInfoDownloadManager_(std::make_unique<CAppInfoDownloadManager>(adContext_.get())),
      adMediationManager_(std::make_unique<AdMediationManager>(adContext_.get())) {
    SetScreenSwitch(this);
    // Ticked in this order, as every full-screen layer did: the mediation, then the app list.
    SetAdManagers(appInfoDownloadManager_.get(), adMediationManager_.get(), adMediationManager_.get(),
                  {adMediationManager_.get(), appInfoDownloadManager_.get()});
}

// The managers go before the services do: nothing reaches them from here on.
GameApp::~GameApp() {
    // The destructor's body runs before the members are destroyed, so the pointers are withdrawn
    // while the managers still exist. The members then go in reverse order of declaration, the
    // managers before adContext_.
    SetAdManagers(nullptr, nullptr, nullptr, {});
}

// The cast gives null both when there is no application and when the running one is of another
// type.
GameApp* GameApp::shared() {
    return dynamic_cast<GameApp*>(eng::Application::getInstance());
}

bool GameApp::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    director.setDesignResolutionSize(320, 480);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    // The test is whether a seed was set, not its value, so a fixed seed of 0 counts too.
    eng::SeedRandom(seed_ ? *seed_ : long(std::time(nullptr)));
    eng::Log("Init Random = %d", int(eng::RandomBits() % 256));

    SettingsHost* host = &NativeSettingsHost();
    auto settings = settingsDirectory_.empty() ? std::make_unique<CSettings>(host)
                                               : std::make_unique<CSettings>(settingsDirectory_, host);
    // The move below leaves settings null, so this pointer is kept to reach the object once the
    // services own it.
    CSettings* loaded = settings.get();
    SetSetting(std::move(settings));
    loaded->Load();

    // Pictures with texts have Japanese twins under ja/; every label is drawn in the pixel font.
    eng::FileUtils::instance().setLanguageDirectory(IsLangJapanese() ? "ja" : "");
    eng::LabelTTF::setPixelFont("dot_font.fnt");

    SetTextureUpdateManager(std::make_unique<TextureUpdateManager>());
    GetAppInfoDownloadManager()->Init();
    GetAdMediationManager()->Init();

    if (socketManagerEnabled_) SetSocketManager(CreateSocketManager());

    // The factory is called only here, after the services are in place, so the scene it builds can
    // use them.
    director.runWithScene(firstScene_ ? firstScene_() : LaunchLayer::scene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
    // Asked before pausing, since afterwards the answer would no longer tell whether there was
    // music to resume.
    musicWasPlaying_ = eng::Audio().isBackgroundMusicPlaying();
    if (musicWasPlaying_) PauseBackgroundMusic(true);
}

void GameApp::applicationWillEnterForeground() {
    eng::Director& director = eng::Director::instance();
    director.startAnimation();
    // Music that was already silent when the app left stays silent.
    if (musicWasPlaying_) PauseBackgroundMusic(false);
    GetAppInfoDownloadManager()->Init();
    if (TextureUpdateManager* textures = GetTextureUpdateManager()) textures->Update();
    ResetRollover();
    ShowPopupAdView(-1);
    if (eng::Scene* scene = director.getRunningScene()) {
        // Copy: a hook may change the scene's children.
        std::vector<eng::RefPtr<eng::Node>> children(scene->getChildren().begin(),
                                                     scene->getChildren().end());
        // Only the scene's direct children are told, not layers nested deeper. The copied
        // references keep each child alive, so one removed by an earlier hook is still called
        // safely.
        for (auto& child : children)
            if (auto* layer = dynamic_cast<LayerBase*>(child.get())) layer->EnterForeground();
    }
}

void GameApp::TouchCancel() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return;
    // On a scene whose child with tag 1 is missing or is not a TitleLayer, the cast gives null and
    // nothing happens.
    if (auto* title = dynamic_cast<TitleLayer*>(scene->getChildByTag(1))) title->TouchCancel();
}

eng::Scene* GameApp::TitleScene() {
    return TitleLayer::scene();
}

eng::Scene* GameApp::GameScene(int roomIndex, bool timeAttack) {
    return GameMainLayer::scene(roomIndex,
                                timeAttack ? GameMainLayer::kModeTimeAttack : GameMainLayer::kModeNormal);
}
