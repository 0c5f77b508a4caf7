/*
 * Turns the game's plain-function calls into virtual calls on whichever host is installed, so
 * callers need neither a host pointer nor a null check. Each forwarding function fetches the host
 * through Host(), which falls back to a default HostBridge, and null C strings are mostly turned
 * into empty ones on the way. Texts and paths come back through an out parameter that is written
 * only when the host has an answer. The store link and language checks are built on the localized
 * strings, and a few answers are fixed here.
 */
#include "app/NativeBridge.h"

#include "app/HostBridge.h"
#include "app/TextFormat.h"
#include "app/TweetHandleTable.h"

namespace {

// The host to ask, or a default-answering one when none is installed.
HostBridge& Host() {
    // Looked up again on every call, so installing or removing a host takes effect with the next
    // call.
    static HostBridge defaults;
    HostBridge* host = GetHostBridge();
    return host ? *host : defaults;
}

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
std::string Str(const char* s) {
    return s ? s : "";
}

std::string LocalizedOrEmpty(const char* key) {
    std::string out;
    NativeLocalizedString(key, out, -1);
    return out;
}

} // namespace

// With a null key or no text from the host, out keeps what it held, so a caller can put a fallback
// in it first.
void NativeLocalizedString(const char* key, std::string& out, int lang) {
    if (!key) return;
    if (auto text = Host().LocalizedString(key, lang)) out = *text;
}

void NativeShowSendTweetView(bool) {
    Host().ShowSendTweetView();
}

// Without a layer the handle is 0, which the table never gives out (its handles start at 1), so
// the callback for it finds no layer.
void NativeSendTweetText(const char* text, LayerBase* layer) {
    int handle = layer ? TweetHandleTable::instance().HandleFor(layer) : 0;
    Host().SendTweetText(text, handle);
}

void NativeShowPostFacebookView(bool) {
    Host().ShowPostFacebookView();
}

void NativeShowAdView(bool show, float) {
    if (show)
        Host().ShowAdBanner();
    else
        Host().HideAdBanner();
}

bool NativeHostDrawsAdBanner() {
    return Host().DrawsAdBanner();
}

void NativeHideAdViewAnimate() {
    Host().HideAdBanner();
}
void NativeSelectViewAd(const char* name) {
    Host().SelectViewAd(Str(name));
}
void NativeShowPopupAdView(int type) {
    Host().ShowPopupAdView(type);
}
void NativeShowGameFeatAdView() {
    Host().ShowGameFeatAdView();
}

// The cast drops the fraction: a point of (10.9, 4.2) reaches the host as 10, 4.
void NativeShowIMobileIconAdView(bool show, const char* spotId, const eng::Vec2& point, int count) {
    Host().ShowIMobileIconAdView(show, Str(spotId), int(point.x), int(point.y), count);
}

void NativeShowHideIMobileIconAdView(bool show) {
    Host().ShowHideIMobileIconAdView(show);
}
bool NativeIsSoundPlayEnable() {
    return Host().IsSoundPlayEnable();
}
bool NativeIsInternetConnection() {
    return Host().IsInternetConnection();
}

// Null goes on as null instead of becoming a package name that consists of the prefix alone.
bool NativeIsInstalledApp(const char* name) {
    if (!name) return Host().IsInstalledApp(nullptr);
    std::string package = "jp.co.brindlecor." + std::string(name);
    return Host().IsInstalledApp(package.c_str());
}

void NativeMoreGames(int page) {
    Host().MoreGames(page);
}
void NativeOpenURL(const char* url) {
    Host().OpenURL(Str(url));
}

void NativeGetCachesPath(std::string& out) {
    if (auto path = Host().GetCachesPath()) out = *path;
}

void NativeShowMyAppWebView() {
    Host().ShowMyAppWebView();
}

// The extension is added here, so "jump" is sent as "jump.ogg"; the two music calls below pass
// their file name on as given.
void NativePlayEffectAsync(const char* name, bool loop) {
    Host().PlayEffectAsync(loop ? 1 : 0, Str(name) + ".ogg");
}

void NativePlayBackgroundMusicAsync(const char* file) {
    Host().PlayBackgroundMusicAsync(Str(file));
}
void NativeLoadAndPauseBackgroundMusicAsync(const char* file) {
    Host().LoadAndPauseBackgroundMusicAsync(Str(file));
}

void NativeCopySaveDataToSDCard(const char* path, const char* fileName) {
    Host().CopySaveDataToSDCard(Str(path), Str(fileName));
}

bool NativeCopySaveDataFromSDCard(const char* path, const char* fileName) {
    return Host().CopySaveDataFromSDCard(Str(path), Str(fileName));
}

// Every store number other than 0 selects the Amazon text.
void NativeGetAppStoreLinkFormat(int store, std::string& out) {
    NativeLocalizedString(store == 0 ? "AppURLFormatGoogle" : "AppURLFormatAmazon", out, -1);
}

void NativeGetMyAppURL(std::string& out) {
    std::string format;
    NativeGetAppStoreLinkFormat(0, format);
    out = FormatTextWithString(format, LocalizedOrEmpty("AppID"));
}

// The code is compared as text; with no host text it is empty, and the answer is false.
bool NativeIsLangJapanese() {
    return LocalizedOrEmpty("langCode") == "0";
}

void NativeOpenURLPopup(const char* url) {
    NativeOpenURL(url);
}
void NativeOpenAppStore(const char*, const char* url) {
    NativeOpenURL(url);
}

bool NativeIsEnableGameFeat() {
    return false;
}
bool NativeIsEnableIMobileIconAdView() {
    return false;
}
void NativeSendScore(int) {}
