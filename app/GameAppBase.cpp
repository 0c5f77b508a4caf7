/*
 * Puts the game's rules in front of the host, the audio engine and the file helpers: a call first
 * checks the player's settings, the connection or the language where these matter, then passes the
 * work on. The newest object registers itself for current(), through which code without a pointer
 * finds it. The settings and the ad rotation are handed in after construction and may be null, so
 * the checks treat missing settings as switched off and a missing rotation as nothing to do.
 */
#include "app/GameAppBase.h"

#include "app/AdRotation.h"
#include "app/NativeBridge.h"
#include "app/SpriteUnRetina.h"
#include "app/TextureUpdateManager.h"
#include "assetgen/ArtRects.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "online/SocketManager.h"
#include "save/CSettings.h"
#include "save/CacheFiles.h"
#include "save/MotionSetting.h"
#include <cmath>
#include <cstdlib>

namespace {
// Not owning. It is set by the constructor and cleared by the destructor.
GameAppBase* gCurrent = nullptr;

// Callers pass sound names without the extension. The null check matters because building a
// std::string from a null pointer is undefined.
std::string SoundFile(const char* name) {
    return std::string(name ? name : "") + ".ogg";
}

} // namespace

GameAppBase::GameAppBase() {
    gCurrent = this;
}

GameAppBase::~GameAppBase() {
    // CreateSocketManager gives a manager a plain pointer to the settings, so the reference to the
    // manager is dropped before the settings are destroyed.
    socketManager_.reset();
    settings_.reset();
    textureUpdateManager_.reset();
    // If a newer object has registered itself since, it stays the current one.
    if (gCurrent == this) gCurrent = nullptr;
}

GameAppBase* GameAppBase::current() {
    return gCurrent;
}

// Null when no application runs or when it is not a GameAppBase. current() needs no running
// application, only a constructed object.
GameAppBase* GameAppBase::shared() {
    return dynamic_cast<GameAppBase*>(eng::Application::getInstance());
}

SocketManager* GameAppBase::CreateSocketManager() {
    SocketManagerContext context;
    GameAppBase* app = current();
    if (app) {
        context.settings = app->GetSetting();
        context.appNo = app->GetAppNo();
        // Looks up the living object at each call instead of capturing app, because the manager
        // may outlive it. With no services left, the connection counts as present.
        context.isInternetConnection = [] {
            GameAppBase* now = current();
            return !now || now->IsInternetConnection();
        };
    }
    // The address is copied into the context here, so a later SetGameSettings does not move a
    // manager already made. Without services the address built into the program is used.
    const ServerAddress server = app ? app->gameSettings_.server : BuildServerAddress();
    context.host = server.host;
    context.port = server.port;
    context.tls = server.tls;
    context.extraTrustFile = server.extraTrustFile;
    return SocketManager::createWithContext(context);
}

void GameAppBase::SetSocketManager(SocketManager* manager) {
    socketManager_ = manager;
}

void GameAppBase::SetSetting(std::unique_ptr<CSettings> settings) {
    settings_ = std::move(settings);
}
void GameAppBase::SetTextureUpdateManager(std::unique_ptr<TextureUpdateManager> manager) {
    textureUpdateManager_ = std::move(manager);
}

// ---- sound -----------------------------------------------------------------------------------------

bool GameAppBase::IsSoundPlayEnable() const {
    return NativeIsSoundPlayEnable();
}
// Silent until settings are handed over. The player's switch and the host's permission must both
// agree.
bool GameAppBase::EffectsAllowed() const {
    return settings_ && settings_->settingSound && IsSoundPlayEnable();
}
bool GameAppBase::MusicAllowed() const {
    return settings_ && settings_->settingMusic && IsSoundPlayEnable();
}

// Preloading ignores the sound switches; only playing is gated.
void GameAppBase::PreloadEffect(const char* name) {
    eng::Audio().preloadEffect(SoundFile(name));
}

unsigned GameAppBase::PlayEffect(const char* name, bool loop) {
    // 0 tells the caller that no effect was started.
    if (!EffectsAllowed()) return 0;
    return eng::Audio().playEffect(SoundFile(name), loop);
}

void GameAppBase::PlayEffectAsync(const char* name, bool loop) {
    if (!EffectsAllowed()) return;
    NativePlayEffectAsync(name, loop);
}

void GameAppBase::StopEffect(unsigned id) {
    eng::Audio().stopEffect(id);
}
float GameAppBase::GetEffectsVolume() const {
    return eng::Audio().getEffectsVolume();
}
void GameAppBase::SetEffectsVolume(float volume) {
    eng::Audio().setEffectsVolume(volume);
}
void GameAppBase::PreloadBackgroundMusic(const char* name) {
    eng::Audio().preloadBackgroundMusic(SoundFile(name));
}

void GameAppBase::PlayBackgroundMusic(const char* name, bool loop) {
    // An empty name is refused here, as SoundFile would turn it into a bare ".ogg".
    if (!MusicAllowed() || !name || !*name) return;
    eng::Audio().playBackgroundMusic(SoundFile(name), loop);
}

void GameAppBase::StopBackgroundMusic() {
    eng::Audio().stopBackgroundMusic();
}
float GameAppBase::GetBackgroundMusicVolume() const {
    return eng::Audio().getBackgroundMusicVolume();
}
void GameAppBase::SetBackgroundMusicVolume(float volume) {
    eng::Audio().setBackgroundMusicVolume(volume);
}

// Pausing works whatever the settings say, but resuming asks them again, so music switched off
// during the pause stays quiet.
void GameAppBase::PauseBackgroundMusic(bool pause) {
    if (pause)
        eng::Audio().pauseBackgroundMusic();
    else if (MusicAllowed())
        eng::Audio().resumeBackgroundMusic();
}

// Gets a track ready so that a later PauseBackgroundMusic(false) can start it. The engine has to
// play the track before it can pause it, so the volume is 0 for that moment and goes back only
// after the pause; restoring it earlier could let a scrap of sound through.
void GameAppBase::LoadAndPauseBackgroundMusic(const char* name, bool loop) {
    if (!MusicAllowed()) return;
    eng::AudioEngine& audio = eng::Audio();
    float volume = audio.getBackgroundMusicVolume();
    audio.setBackgroundMusicVolume(0);
    audio.playBackgroundMusic(SoundFile(name), loop);
    audio.pauseBackgroundMusic();
    audio.setBackgroundMusicVolume(volume);
}

void GameAppBase::PlayBackgroundMusicAsync(const char* name) {
    if (!MusicAllowed() || !name || !*name) return;
    NativePlayBackgroundMusicAsync(name);
}

void GameAppBase::LoadAndPauseBackgroundMusicAsync(const char* name) {
    if (!MusicAllowed()) return;
    NativeLoadAndPauseBackgroundMusicAsync(name);
}

// ---- files -----------------------------------------------------------------------------------------

bool GameAppBase::IsFileExist(const char* path) const {
    return path && cache::FileExists(path);
}

bool GameAppBase::WriteFile(const char* dir, const char* name, const void* data, size_t length) const {
    return dir && name && cache::WriteFileInto(dir, name, data, length);
}

void GameAppBase::GetMD5String(const char* path, std::string& out) const {
    if (!path) return;
    std::string digest = cache::FileMD5(path);
    // On a null path or an empty digest, out keeps its old content. A caller reusing a string must
    // clear it first to notice the failure.
    if (!digest.empty()) out = digest;
}

void GameAppBase::GetCachesPath(std::string& out) const {
    NativeGetCachesPath(out);
}
void GameAppBase::GetDocumentFolderPath(std::string&) const {}
void GameAppBase::CopySaveDataToSDCard(const char* path, const char* fileName) const {
    NativeCopySaveDataToSDCard(path, fileName);
}
void GameAppBase::CopySaveDataFromSDCard(const char* path, const char* fileName) const {
    NativeCopySaveDataFromSDCard(path, fileName);
}

// ---- hit tests -------------------------------------------------------------------------------------

eng::Rect GameAppBase::GetSpriteRect(const eng::Node* sprite, bool toUI) const {
    // A null sprite gives an empty rectangle.
    if (!sprite) return {};
    float sx = sprite->getScaleX(), sy = sprite->getScaleY();
    // This sprite type reports its scale through getters of its own, so those replace the plain
    // node scale.
    if (auto* pixel = dynamic_cast<const SpriteUnRetina*>(sprite)) {
        sx = pixel->getScaleXUnRetina();
        sy = pixel->getScaleYUnRetina();
    }
    float w = sprite->getContentSize().width * sx;
    float h = sprite->getContentSize().height * sy;
    eng::Vec2 p = sprite->getPosition();
    if (toUI) p = eng::Director::instance().convertToUI(p);
    const eng::Vec2& anchor = sprite->getAnchorPoint();
    // Moves from the anchor to the rectangle's origin. A 100 by 40 sprite at scale 0.5, placed at
    // (200, 100) with a centred anchor, measures 50 by 20 and starts at (175, 90).
    float x = anchor.x != 0 ? p.x - w * anchor.x : p.x;
    float y = anchor.y != 0 ? p.y - h * anchor.y : p.y;
    return {x, y, w, h};
}

bool GameAppBase::IsHit(const eng::Node* sprite, const eng::Vec2& point, const eng::Rect& tolerance) const {
    if (!sprite) return false;
    eng::Rect r = GetSpriteRect(sprite, false);
    // The tolerance is added field by field, not applied as a margin. To widen the sprite by 10
    // points on each side, pass origin (-10, -10) and size (20, 20); an empty rectangle tests the
    // exact bounds.
    eng::Rect widened(r.origin.x + tolerance.origin.x, r.origin.y + tolerance.origin.y,
                      r.size.width + tolerance.size.width, r.size.height + tolerance.size.height);
    return widened.containsPoint(point);
}

bool GameAppBase::IsHit(const eng::Node* sprite, const eng::Vec2& point) const {
    return IsHit(sprite, point, eng::Rect());
}

// ---- texts and links -------------------------------------------------------------------------------

void GameAppBase::GetString(const char* key, std::string& out) const {
    // Uses the language chosen in the settings. Without settings it passes -1, as GetStringNative
    // always does.
    NativeLocalizedString(key, out, settings_ ? settings_->langCode : -1);
}

std::string GameAppBase::GetString(const char* key) const {
    std::string out;
    GetString(key, out);
    return out;
}

void GameAppBase::GetStringNative(const char* key, std::string& out) const {
    NativeLocalizedString(key, out, -1);
}

// The app's number is stored as a text under the key "AppNo". It is read past the player's
// language choice, and a text that is no number gives 0.
int GameAppBase::GetAppNo() const {
    std::string text;
    GetStringNative("AppNo", text);
    return std::atoi(text.c_str());
}

void GameAppBase::GetAppStoreLinkFormat(int store, std::string& out) const {
    NativeGetAppStoreLinkFormat(store, out);
}
void GameAppBase::GetMyAppURL(std::string& out) const {
    NativeGetMyAppURL(out);
}

void GameAppBase::ShowAppReviewScreen() const {
    std::string url;
    NativeGetMyAppURL(url);
    NativeOpenURL(url.c_str());
}

bool GameAppBase::IsLangJapanese() const {
    return NativeIsLangJapanese();
}
void GameAppBase::GetBuildVersion(std::string&) const {}

// ---- ads, social, store ----------------------------------------------------------------------------

bool GameAppBase::IsInternetConnection() const {
    return NativeIsInternetConnection();
}

bool GameAppBase::ShowAdView(bool show, float y) {
    // Only showing needs a connection. Hiding always reaches the host, so a banner can be removed
    // after the connection is lost.
    if (show && !IsInternetConnection()) return false;
    NativeShowAdView(show, y);
    return true;
}

bool GameAppBase::HostDrawsAdBanner() const {
    return NativeHostDrawsAdBanner();
}

void GameAppBase::HideAdViewAnimate() {
    NativeHideAdViewAnimate();
}
void GameAppBase::SelectViewAd(const char* name) {
    NativeSelectViewAd(name);
}

void GameAppBase::ShowPopupAdView(int type) {
    if (!settings_ || !settings_->enablePopupAd) return;
    // A negative type asks for a random one. The rotation may itself answer -1 when it has no
    // types, and without a rotation the negative type goes to the host unchanged.
    if (type < 0 && adRotation_) type = adRotation_->GetRandomPopupAdType();
    NativeShowPopupAdView(type);
}

void GameAppBase::RotateAd() {
    // Offline, the rotation is left where it is. The three calls below follow the same rule.
    if (IsInternetConnection() && adRotation_) adRotation_->RotateAd();
}
void GameAppBase::ResetRollover() {
    if (IsInternetConnection() && adRotation_) adRotation_->ResetRollover();
}
void GameAppBase::RotateAdRandom() {
    if (IsInternetConnection() && adRotation_) adRotation_->RotateAdRandom(true);
}
void GameAppBase::RotateAdPopup() {
    if (IsInternetConnection() && adRotation_) adRotation_->RotateAdPopup();
}

bool GameAppBase::IsEnableGameFeat() const {
    // The host is asked last, only after the settings and the language have agreed.
    return settings_ && settings_->enableGameFeat && IsLangJapanese() && NativeIsEnableGameFeat();
}

void GameAppBase::ShowGameFeatAdView() {
    if (IsInternetConnection()) NativeShowGameFeatAdView();
}

bool GameAppBase::IsEnableIMobileIconAdView() const {
    return settings_ && settings_->enableIMobileIconAd && IsLangJapanese() &&
           NativeIsEnableIMobileIconAdView();
}

bool GameAppBase::MakeIMobileIconAdView(bool show, const char* spotId, const eng::Vec2& point, int count) {
    if (!IsEnableIMobileIconAdView()) return false;
    // Preparing a hidden view works offline; only showing one needs the connection.
    if (show && !IsInternetConnection()) return false;
    // The first call creates the view and the second sets whether it can be seen, so show = false
    // leaves a hidden view that ShowHideIMobileIconAdView can reveal later.
    NativeShowIMobileIconAdView(true, spotId, point, count);
    NativeShowHideIMobileIconAdView(show);
    return true;
}

void GameAppBase::DestroyIMobileIconAdView() {
    // false removes the view, and the other arguments are fillers. No setting is checked, so a
    // view can be removed even after the feature was switched off.
    NativeShowIMobileIconAdView(false, "", eng::Vec2(0, 0), 0);
}
void GameAppBase::ShowHideIMobileIconAdView(bool show) {
    NativeShowHideIMobileIconAdView(show);
}
void GameAppBase::ShowSendTweetView(bool flag) {
    NativeShowSendTweetView(flag);
}
void GameAppBase::ShowPostFacebookView(bool flag) {
    NativeShowPostFacebookView(flag);
}
void GameAppBase::SendTweetText(const char* text, LayerBase* layer) {
    NativeSendTweetText(text, layer);
}
void GameAppBase::MoreGames(int page) {
    NativeMoreGames(page);
}
void GameAppBase::OpenURL(const char* url) {
    NativeOpenURL(url);
}
void GameAppBase::OpenURLPopup(const char* url) {
    NativeOpenURLPopup(url);
}
void GameAppBase::OpenAppStore(const char* appId, const char* url) {
    NativeOpenAppStore(appId, url);
}
bool GameAppBase::IsInstalledApp(const char* name) const {
    return NativeIsInstalledApp(name);
}
void GameAppBase::ShowMyAppWebView() {
    NativeShowMyAppWebView();
}

// ---- geometry --------------------------------------------------------------------------------------

float GameAppBase::GetDistance(const eng::Vec2& a, const eng::Vec2& b) {
    // Each difference is cut to whole points before the root is taken: from (0, 0) to (3.9, 4.9)
    // counts as 3 and 4, which gives exactly 5.
    int dx = std::abs(int(a.x - b.x)), dy = std::abs(int(a.y - b.y));
    return std::sqrt(float(dx * dx + dy * dy));
}

void GameAppBase::GetAvatarRect(int type, eng::Rect& out) {
    // The three pages hold 35 avatars each, numbered 0 to 104. Any other number gets the picture
    // for an unknown avatar.
    if (type < 0 || type > 104) {
        out = art::avatar_000::avatar_unknown;
        return;
    }
    // Cells 18 points apart, five across and seven down on each of the three 90-point pages.
    const eng::Vec2 first = art::avatar_000::avatar_pages.origin;
    // g is the page and i the cell on it. Type 52 is page 1, cell 17, so column 2 and row 3: 2 *
    // 18 + 90 = 126 points right and 54 down from the first cell. The 16-point picture leaves 2
    // points of its 18-point cell unused.
    int g = type / 35, i = type % 35;
    out = eng::Rect(first.x + float((i % 5) * 18 + g * 90), first.y + float((i / 5) * 18), 16, 16);
}

bool GameAppBase::IsMotionPadChosen() const {
    // Without settings the choice falls back to following the device, so the sensor flag, which
    // starts as true, is what UsesPad has to go by.
    const int chosen = settings_ ? settings_->settingMotion : motion_setting::kFollowDevice;
    return motion_setting::UsesPad(chosen, motionSensorUsable_);
}
