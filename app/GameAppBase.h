#pragma once
// The services every screen reaches: sound with the player's switches, files, sprite hit tests,
// localized texts, the host's ad, social and store calls, and the long-lived managers (the ad managers
// belong to the application, a layer above; it hands them over).
#include "app/GameSettings.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Node;
}
class AdRotation;
class TickedService;
class AdMediationManager;
class CAppInfoDownloadManager;
class CSettings;
class LayerBase;
class ScreenSwitch;
class SocketManager;
class TextureUpdateManager;

class GameAppBase {
public:
    GameAppBase();
    virtual ~GameAppBase();
    GameAppBase(const GameAppBase&) = delete;
    GameAppBase& operator=(const GameAppBase&) = delete;

    // The living services object (the GameApp), or null.
    static GameAppBase* current();
    // The services of the running application, or null (as in tests that build services alone).
    static GameAppBase* shared();

    // The managers.
    CSettings* GetSetting() const { return settings_.get(); }
    TextureUpdateManager* GetTextureUpdateManager() const { return textureUpdateManager_.get(); }
    // Null until the application hands them over (and in services built alone).
    CAppInfoDownloadManager* GetAppInfoDownloadManager() const { return appInfoDownloadManager_; }
    AdMediationManager* GetAdMediationManager() const { return adMediationManager_; }
    int GetOSType() const { return 1; }

    // Sound. Effects obey "settingSound", music "settingMusic", both the host's permission.
    void PreloadEffect(const char* name);
    unsigned PlayEffect(const char* name, bool loop = false);
    void PlayEffectAsync(const char* name, bool loop = false);
    void StopEffect(unsigned id);
    float GetEffectsVolume() const;
    void SetEffectsVolume(float volume);
    void PreloadBackgroundMusic(const char* name);
    void PlayBackgroundMusic(const char* name, bool loop = true);
    void StopBackgroundMusic();
    float GetBackgroundMusicVolume() const;
    void SetBackgroundMusicVolume(float volume);
    void PauseBackgroundMusic(bool pause);
    void LoadAndPauseBackgroundMusic(const char* name, bool loop = true);
    void PlayBackgroundMusicAsync(const char* name);
    void LoadAndPauseBackgroundMusicAsync(const char* name);
    bool IsSoundPlayEnable() const;

    // Files.
    bool IsFileExist(const char* path) const;
    bool WriteFile(const char* dir, const char* name, const void* data, size_t length) const;
    void GetMD5String(const char* path, std::string& out) const;
    void GetCachesPath(std::string& out) const;
    void GetDocumentFolderPath(std::string& out) const;
    void CopySaveDataToSDCard(const char* path, const char* fileName) const;
    void CopySaveDataFromSDCard(const char* path, const char* fileName) const;

    // Hit tests, in GL points. Rotation and parents' transforms are not applied.
    eng::Rect GetSpriteRect(const eng::Node* sprite, bool toUI) const;
    bool IsHit(const eng::Node* sprite, const eng::Vec2& point, const eng::Rect& tolerance) const;
    bool IsHit(const eng::Node* sprite, const eng::Vec2& point) const;

    // Texts and links.
    void GetString(const char* key, std::string& out) const;
    std::string GetString(const char* key) const;
    void GetStringNative(const char* key, std::string& out) const;
    int GetAppNo() const;
    void GetAppStoreLinkFormat(int store, std::string& out) const;
    void GetMyAppURL(std::string& out) const;
    void ShowAppReviewScreen() const;
    bool IsLangJapanese() const;
    void GetBuildVersion(std::string& out) const;

    // Ads, social, store.
    bool IsInternetConnection() const;
    bool ShowAdView(bool show, float y);
    void HideAdViewAnimate();
    // False on a host that leaves the ad strip to the game (the house banner).
    bool HostDrawsAdBanner() const;
    void SelectViewAd(const char* name);
    void ShowPopupAdView(int type);
    void RotateAd();
    void ResetRollover();
    void RotateAdRandom();
    void RotateAdPopup();
    bool IsEnableGameFeat() const;
    void ShowGameFeatAdView();
    bool IsEnableIMobileIconAdView() const;
    bool MakeIMobileIconAdView(bool show, const char* spotId, const eng::Vec2& point, int count);
    void DestroyIMobileIconAdView();
    void ShowHideIMobileIconAdView(bool show);
    bool IsGameCenterAvailable() const { return false; }
    bool IsTweetAvailable() const { return true; }
    void ShowSendTweetView(bool flag);
    void ShowPostFacebookView(bool flag);
    // The host posts text; when done it reaches layer->SendTweetEnd(result).
    void SendTweetText(const char* text, LayerBase* layer);
    void ShowLeaderboard() {}
    void MoreGames(int page);
    void OpenURL(const char* url);
    void OpenURLPopup(const char* url);
    void OpenAppStore(const char* appId, const char* url);
    bool IsInstalledApp(const char* name) const;
    void ShowMyAppWebView();
    void InitMask() {}

    // Geometry.
    static float GetDistance(const eng::Vec2& a, const eng::Vec2& b);
    static void GetAvatarRect(int type, eng::Rect& out);

    // What the layers need beyond the operations above. The screens stand below the application object
    // (composition/), so what they reach of it goes through here: where the host put the server, the
    // socket manager of the application's own reports and the making of their own, how one screen
    // switches to another, and what every full-screen layer ticks.
    const GameSettings& GetGameSettings() const { return gameSettings_; }
    // A script's `server` changes it while the game runs; socket managers made after that use it.
    void SetGameSettings(const GameSettings& settings) { gameSettings_ = settings; }
    // Whether the device has a motion sensor the game may read (the desktop's keys and a phone's
    // sensor count as one; the page learns it while the game runs).
    void SetMotionSensorUsable(bool usable) { motionSensorUsable_ = usable; }
    bool IsMotionSensorUsable() const { return motionSensorUsable_; }
    // Whether the on-screen pad moves the phone in the rooms: the option screen's choice, else the
    // device has no usable sensor.
    bool IsMotionPadChosen() const;
    // Null when the application runs without one.
    SocketManager* GetSocketManager() const { return socketManager_.get(); }
    // An autoreleased socket manager bound to the living services (keep it in a RefPtr).
    static SocketManager* CreateSocketManager();
    // Null when no application installed one.
    ScreenSwitch* GetScreenSwitch() const { return screenSwitch_; }
    AdRotation* GetAdRotation() const { return adRotation_; }
    const std::vector<TickedService*>& GetTickedServices() const { return tickedServices_; }

protected:
    void SetSetting(std::unique_ptr<CSettings> settings);
    void SetTextureUpdateManager(std::unique_ptr<TextureUpdateManager> manager);
    void SetSocketManager(SocketManager* manager);
    void SetScreenSwitch(ScreenSwitch* screens) { screenSwitch_ = screens; }
    // The ad managers, which the caller owns and keeps until it hands over nulls and no tickers.
    void SetAdManagers(CAppInfoDownloadManager* appInfo, AdMediationManager* mediation, AdRotation* rotation,
                       std::vector<TickedService*> ticked) {
        appInfoDownloadManager_ = appInfo;
        adMediationManager_ = mediation;
        adRotation_ = rotation;
        tickedServices_ = std::move(ticked);
    }

private:
    bool EffectsAllowed() const;
    bool MusicAllowed() const;

    std::unique_ptr<CSettings> settings_;
    GameSettings gameSettings_;
    bool motionSensorUsable_ = true;
    std::unique_ptr<TextureUpdateManager> textureUpdateManager_;
    CAppInfoDownloadManager* appInfoDownloadManager_ = nullptr;
    AdMediationManager* adMediationManager_ = nullptr;
    AdRotation* adRotation_ = nullptr;
    std::vector<TickedService*> tickedServices_;
    eng::RefPtr<SocketManager> socketManager_;
    ScreenSwitch* screenSwitch_ = nullptr;
};
