#pragma once
// What the ad managers ask of the application: the settings store, the host's texts and answers, the
// caches directory, and the host's ad calls. The services object gives them one; tests give their own.
#include <string>

class CSettings;

class AdContext {
public:
    virtual ~AdContext() = default;

    // Null when there is no store: the switches are then left alone.
    virtual CSettings* Settings() = 0;
    // The localized text for key in the player's language; empty when the host has none.
    virtual std::string String(const char* key) = 0;
    virtual bool IsInternetConnection() = 0;
    // Empty when the host names none: nothing is downloaded into it then.
    virtual std::string CachesPath() = 0;
    // http(s)://HOST[:PORT] the ad info and the app list come from, without a trailing slash.
    virtual std::string DownloadHost() = 0;
    // The store page of the app with this store ID.
    virtual std::string AppStoreURL(const std::string& storeId) = 0;
    // name is the app list's package name, as the host's installed-app check takes it.
    virtual bool IsInstalledApp(const std::string& name) = 0;
    virtual bool IsEnableIconAds() = 0;
    virtual void SelectViewAd(const std::string& network) = 0;
    virtual void ShowPopupAdView(int type) = 0;
};
