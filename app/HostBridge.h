#pragma once
// What the game asks of the program around it (the phone's activity, or the desktop program). One
// virtual per host method; each default is what the game assumes when the host does not offer that
// method, so a host overrides only what it has.
#include <optional>
#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // lang: -1 for the host's own choice, otherwise the settings' language code. nullopt: no text.
    virtual std::optional<std::string> LocalizedString(const std::string& key, int lang);

    virtual void ShowSendTweetView() {}
    // text may be null. handle comes back with the tweet-end callback.
    virtual void SendTweetText(const char* text, int handle);
    virtual void ShowPostFacebookView() {}

    virtual void ShowAdBanner() {}
    // True when the host draws a third-party banner in the ad strip; otherwise the game draws its
    // own cross-promotion banner there.
    virtual bool DrawsAdBanner() { return false; }
    virtual void HideAdBanner() {}
    virtual void SelectViewAd(const std::string& name);
    virtual void ShowPopupAdView(int type);
    virtual void ShowGameFeatAdView() {}
    virtual void ShowIMobileIconAdView(bool show, const std::string& spotId, int x, int y, int count);
    virtual void ShowHideIMobileIconAdView(bool show);

    virtual bool IsSoundPlayEnable() { return true; }
    virtual bool IsInternetConnection() { return true; }
    // package may be null.
    virtual bool IsInstalledApp(const char* package);

    virtual void MoreGames(int page);
    virtual void OpenURL(const std::string& url);
    virtual std::optional<std::string> GetCachesPath() { return std::nullopt; }
    virtual void ShowMyAppWebView() {}

    virtual void PlayEffectAsync(int loop, const std::string& file);
    virtual void PlayBackgroundMusicAsync(const std::string& file);
    virtual void LoadAndPauseBackgroundMusicAsync(const std::string& file);

    virtual void CopySaveDataToSDCard(const std::string& path, const std::string& fileName);
    // Saving stopped working (error: the errno) or works again: the player is told. Any thread.
    virtual void SaveFailed(int error) { (void)error; }
    virtual void SaveWorksAgain() {}
    // True when a copy was restored.
    virtual bool CopySaveDataFromSDCard(const std::string& path, const std::string& fileName);
};

// The installed host (not owned); null means every call answers its default.
void SetHostBridge(HostBridge* host);
HostBridge* GetHostBridge();
