#pragma once
// The game's calls to its host. Each reaches the installed HostBridge; with no host installed each
// answers the host's default. A few are answered here without asking the host. Calls go down to the
// host only: what the host calls in the game is in HostCallbacks.h.
#include "engine/core/Geometry.h"
#include <string>

class LayerBase;

void NativeLocalizedString(const char* key, std::string& out, int lang);
void NativeShowSendTweetView(bool flag);
// The host calls back with the layer's handle when the tweet view closes (LayerBase::SendTweetEnd).
void NativeSendTweetText(const char* text, LayerBase* layer);
void NativeShowPostFacebookView(bool flag);
void NativeShowAdView(bool show, float y);
bool NativeHostDrawsAdBanner();
void NativeHideAdViewAnimate();
void NativeSelectViewAd(const char* name);
void NativeShowPopupAdView(int type);
void NativeShowGameFeatAdView();
void NativeShowIMobileIconAdView(bool show, const char* spotId, const eng::Vec2& point, int count);
void NativeShowHideIMobileIconAdView(bool show);
bool NativeIsSoundPlayEnable();
bool NativeIsInternetConnection();
// Asks about the package "jp.co.brindlecor.<name>".
bool NativeIsInstalledApp(const char* name);
void NativeMoreGames(int page);
void NativeOpenURL(const char* url);
void NativeGetCachesPath(std::string& out);
void NativeShowMyAppWebView();
void NativePlayEffectAsync(const char* name, bool loop);
void NativePlayBackgroundMusicAsync(const char* file);
void NativeLoadAndPauseBackgroundMusicAsync(const char* file);
void NativeCopySaveDataToSDCard(const char* path, const char* fileName);
bool NativeCopySaveDataFromSDCard(const char* path, const char* fileName);

// Answered on this side.
void NativeGetAppStoreLinkFormat(int store, std::string& out);
// The store-0 link format with the localized "AppID" put in.
void NativeGetMyAppURL(std::string& out);
bool NativeIsLangJapanese();
void NativeOpenURLPopup(const char* url);
void NativeOpenAppStore(const char* appId, const char* url);
bool NativeIsEnableGameFeat();
bool NativeIsEnableIMobileIconAdView();
void NativeSendScore(int score);
