#pragma once
// The desktop program's host: localized texts from the string files, the caches and data
// directories, a backup copy of the save file, links opened in the browser (http and https only),
// tweets and posts through the browser's share pages (or the clipboard), and a real internet check.
// Everything the game asks of the outside is also recorded, so the play-script runner can inspect it.
#include "app/HostBridge.h"
#include "host/desktop/InternetCheck.h"
#include "host/desktop/LocalizedStrings.h"
#include "online/ServerAddress.h"
#include <memory>
#include <string>
#include <vector>

struct DesktopHostOptions {
    std::string language;    // "en" or "ja"; empty: from $LANG
    std::string stringsDir;  // holds en.txt and ja.txt; empty: the resource directory's "strings"
    std::string cachesDir;   // empty: $XDG_CACHE_HOME/marrowgate (or ~/.cache/marrowgate)
    std::string dataDir;     // empty: $XDG_DATA_HOME/marrowgate (or ~/.local/share/marrowgate)
    bool recordOnly = false; // links and tweets are recorded, never opened (headless runs)
    ServerAddress server = BuildServerAddress(); // what the internet check probes
};

// One thing the game asked of the host.
struct HostEvent {
    enum Kind {
        OpenURL,
        TweetView,
        Tweet,
        PostView,
        AdBanner,
        AdBannerHidden,
        SelectAd,
        PopupAd,
        GameFeatAd,
        IconAd,
        MoreGames,
        MyAppWebView,
        Share,       // a share page opened: its URL
        ShareCopied, // a share's text put on the clipboard instead
    };
    Kind kind;
    std::string detail;
};

// A short message shown over the game for a few seconds.
struct HostNotice {
    std::string text;
    float remaining = 0;
};

class DesktopHost : public HostBridge {
public:
    explicit DesktopHost(DesktopHostOptions options);
    ~DesktopHost() override;

    // Installs this host for the game and points the engine's writable directory at dataDir.
    void Install();

    const std::string& CachesDirectory() const { return cachesDir_; }
    const std::string& DataDirectory() const { return dataDir_; }
    const std::string& Language() const { return strings_.HostLanguage(); }

    // The internet check's answer, forced (nullopt: measure it).
    void SetInternetOverride(std::optional<bool> answer) { internet_->SetForced(answer); }
    void SetRecordOnly(bool recordOnly) { recordOnly_ = recordOnly; }

    const std::vector<HostEvent>& Events() const { return events_; }
    // Events of one kind, in order, as their details.
    std::vector<std::string> EventsOf(HostEvent::Kind kind) const;
    void ClearEvents() { events_.clear(); }
    const std::vector<HostNotice>& Notices() const { return notices_; }
    // Ages the notices; call once per frame.
    void TickNotices(float dt);
    // A short message over the game for `seconds` (the front end's own: the quit notice, the help hint).
    void ShowNotice(std::string text, float seconds);

    // HostBridge.
    std::optional<std::string> LocalizedString(const std::string& key, int lang) override;
    void ShowSendTweetView() override;
    void SendTweetText(const char* text, int handle) override;
    void ShowPostFacebookView() override;
    void ShowAdBanner() override;
    void HideAdBanner() override;
    void SelectViewAd(const std::string& name) override;
    void ShowPopupAdView(int type) override;
    void ShowGameFeatAdView() override;
    void ShowIMobileIconAdView(bool show, const std::string& spotId, int x, int y, int count) override;
    void ShowHideIMobileIconAdView(bool show) override;
    bool IsSoundPlayEnable() override { return true; }
    bool IsInternetConnection() override;
    bool IsInstalledApp(const char* package) override;
    void MoreGames(int page) override;
    void OpenURL(const std::string& url) override;
    std::optional<std::string> GetCachesPath() override { return cachesDir_; }
    void ShowMyAppWebView() override;
    void PlayEffectAsync(int loop, const std::string& file) override;
    void PlayBackgroundMusicAsync(const std::string& file) override;
    void LoadAndPauseBackgroundMusicAsync(const std::string& file) override;
    void CopySaveDataToSDCard(const std::string& path, const std::string& fileName) override;
    bool CopySaveDataFromSDCard(const std::string& path, const std::string& fileName) override;
    // On screen and on the terminal, in the player's language.
    void SaveFailed(int error) override;
    void SaveWorksAgain() override;

    // A share's text on the clipboard, with a notice saying so (where no browser opens its page).
    void CopyForSharing(const std::string& text);

    // http:// or https:// (any case), nothing else.
    static bool IsWebURL(const std::string& url);
    // Where the backup copy of the save file at path lives: "backup/<fileName>" beside it.
    static std::string BackupPathFor(const std::string& path, const std::string& fileName);

protected:
    // Opens a share: url is the share page, text the game's share text in the player's language.
    virtual void Share(const std::string& url, const std::string& text);

private:
    void Record(HostEvent::Kind kind, std::string detail);
    void Notify(std::string text);
    // A notice shown for longer, also printed on the terminal; from any thread.
    void Warn(std::string text);
    // shareText, when not empty, goes to the clipboard if the browser does not start.
    bool SpawnBrowser(const std::string& url, const std::string& shareText);
    // The host language's text for key, "" when there is none.
    std::string Text(const std::string& key) const;
    // The share page's URL: the format of formatKey with value percent-encoded into its %s.
    std::string ShareURL(const std::string& formatKey, const std::string& value) const;

    LocalizedStrings strings_;
    std::unique_ptr<InternetCheck> internet_;
    std::string cachesDir_, dataDir_;
    bool recordOnly_ = false;
    std::vector<HostEvent> events_;
    std::vector<HostNotice> notices_;
    std::string bannerNetwork_;
    bool bannerShown_ = false;
};
