#pragma once
// The host bridge over JNI: each call looks up its static method on the activity class; a method
// the class lacks is skipped and the call answers its default.
#include "app/HostBridge.h"

class JniHost : public HostBridge {
public:
    std::optional<std::string> LocalizedString(const std::string& key, int lang) override;
    void ShowSendTweetView() override;
    void SendTweetText(const char* text, int handle) override;
    void ShowPostFacebookView() override;
    void ShowAdBanner() override;
    bool DrawsAdBanner() override { return true; }
    void HideAdBanner() override;
    void SelectViewAd(const std::string& name) override;
    void ShowPopupAdView(int type) override;
    void ShowGameFeatAdView() override;
    void ShowIMobileIconAdView(bool show, const std::string& spotId, int x, int y, int count) override;
    void ShowHideIMobileIconAdView(bool show) override;
    bool IsSoundPlayEnable() override;
    bool IsInternetConnection() override;
    bool IsInstalledApp(const char* package) override;
    void MoreGames(int page) override;
    void OpenURL(const std::string& url) override;
    std::optional<std::string> GetCachesPath() override;
    void ShowMyAppWebView() override;
    void PlayEffectAsync(int loop, const std::string& file) override;
    void PlayBackgroundMusicAsync(const std::string& file) override;
    void LoadAndPauseBackgroundMusicAsync(const std::string& file) override;
    void CopySaveDataToSDCard(const std::string& path, const std::string& fileName) override;
    bool CopySaveDataFromSDCard(const std::string& path, const std::string& fileName) override;
};
