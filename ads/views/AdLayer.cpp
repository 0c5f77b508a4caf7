/*
 * Runs the ad strip at the bottom edge of the screen. SetShowAd records what is wanted, and tick
 * then asks the host for its banner and rotates it at intervals. Online, where the host draws no
 * banner itself, the layer puts up one for an app from the downloaded list; offline it shows its
 * own pictures instead. Touches are remembered on press and act on release.
 */
#include "ads/views/AdLayer.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/HouseBanner.h"
#include "app/GameAppBase.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "online/SocketManager.h"

#include <algorithm>

namespace {
// The localized picture name of key, or empty when the host has none.
std::string PictureName(GameAppBase* app, const char* key) {
    std::string name;
    if (app) app->GetString(key, name);
    // An answer equal to the key is treated as no text found.
    return name == key ? std::string() : name;
}
} // namespace

AdLayer* AdLayer::create() {
    auto* layer = new AdLayer();
    layer->init();
    return eng::autoreleased(layer);
}

bool AdLayer::init() {
    if (!initWithColor({0, 0, 0, 0})) return false;
    app = GameAppBase::current();
    eng::Director& director = eng::Director::instance();
    winSize = director.getWinSize();
    // Read once here; the picture, banner and touch code below goes by this value and not by the
    // current connection.
    offline = !(app && app->IsInternetConnection());

    const std::string key = "adFileName" + std::to_string(1);
    std::string front = PictureName(app, key.c_str());
    if (offline) front = "my_ad_0_offline.png";
    if (!front.empty()) {
        eng::Sprite* picture = eng::Sprite::create(front);
        // A picture without a texture is left out, and with no front picture no back picture is
        // made either.
        if (picture->getTexture()) {
            picture->setAnchorPoint({0.5f, 0});
            picture->setPosition(director.convertToGL({winSize.width / 2, winSize.height}));
            picture->setVisible(offline);
            addChild(picture, 2);
            frontPictures.emplace_back(picture);
        }
    }
    const std::string back = PictureName(app, "adBackFileName");
    for (size_t i = 0; i < frontPictures.size() && !back.empty(); ++i) {
        eng::Sprite* picture = eng::Sprite::create(back);
        if (!picture->getTexture()) break;
        picture->setAnchorPoint({0, 0});
        picture->setVisible(offline);
        // The first back picture gets order -1, below the house banner at 1 and the front picture
        // at 2.
        addChild(picture, -1 + 2 * static_cast<int>(i));
        backPictures.emplace_back(picture);
    }
    schedule([this](float dt) { tick(dt); }, "tick");
    return true;
}

void AdLayer::SetShowAd(bool show) {
    showAd = show;
    if (show) {
        // Only a request: the host is called on the next tick. Hiding, by contrast, takes effect
        // at once.
        bannerState = kBannerRequested;
    } else {
        bannerState = kBannerHidden;
        if (app) app->HideAdViewAnimate();
        RemoveHouseBanner();
    }
    // Online the pictures stay hidden even while the strip is shown.
    const bool visible = show && offline;
    for (auto& picture : frontPictures) picture->setVisible(visible);
    for (auto& picture : backPictures) picture->setVisible(visible);
}

void AdLayer::tick(float dt) {
    tickPictureRotation(dt);
    if (bannerState == kBannerHidden) return;
    if (bannerState == kBannerRequested) {
        if (app) app->ShowAdView(true, 0.25f);
        // Goes on into the timing below in the same tick. Leaving the requested state keeps
        // ShowAdView from being called on every frame.
        bannerState = kBannerShown;
    }
    rotateTimer += dt;
    const bool rotate = rotateTimer >= kRotateSeconds;
    if (rotate) {
        rotateTimer = 0;
        // The facade only rotates while online.
        if (app) app->RotateAd();
    }
    UpdateHouseBanner(rotate);
}

void AdLayer::UpdateHouseBanner(bool next) {
    if (offline || !app || app->HostDrawsAdBanner()) return;
    CAppInfoDownloadManager* downloads = app->GetAppInfoDownloadManager();
    if (!downloads) return;
    // Looked at again only when the list or an icon arrived, or at a rotation.
    if (!next && downloads->GetContentSerial() == houseSerial) return;
    houseSerial = downloads->GetContentSerial();
    std::vector<int> enabled;
    downloads->GetEnableAppInfoIndex(enabled);
    const int shown = houseBanner ? houseBanner->GetAppIndex() : -1;
    // Without a rotation the banner stays as long as its app is still eligible, so an arriving
    // icon does not swap it.
    if (!next && std::find(enabled.begin(), enabled.end(), shown) != enabled.end()) return;
    // Keeps a rotation from drawing the same app again: with 2, 5 and 7 eligible and 5 shown, the
    // draw is between 2 and 7. A sole candidate is kept and simply shown anew.
    if (enabled.size() > 1) enabled.erase(std::remove(enabled.begin(), enabled.end(), shown), enabled.end());
    RemoveHouseBanner();
    if (enabled.empty()) return;
    // The limit keeps the pick inside the list should the product reach its size.
    const auto pick = std::min(static_cast<size_t>(eng::RandomUnit() * static_cast<double>(enabled.size())),
                               enabled.size() - 1);
    HouseBanner* banner = HouseBanner::create(*downloads, enabled[pick], app->IsLangJapanese());
    if (!banner) return;
    const eng::Vec2 bottomLeft = eng::Director::instance().convertToGL({0, winSize.height});
    banner->setPosition({bottomLeft.x + (winSize.width - HouseBanner::kWidth) / 2, bottomLeft.y});
    addChild(banner, 1);
    houseBanner = banner;
}

void AdLayer::RemoveHouseBanner() {
    if (houseBanner) houseBanner->removeFromParentAndCleanup(true);
    houseBanner = nullptr;
    // A press on the old banner must not open the store page of the one that replaces it.
    housePressed = false;
    // The download manager's serial starts at 0 and counts up, so -1 makes the next
    // UpdateHouseBanner look at the list without waiting for a change.
    houseSerial = -1;
}

bool AdLayer::HitsHouseBanner(const eng::Vec2& uiPoint) const {
    if (!houseBanner) return false;
    const eng::Vec2 gl = eng::Director::instance().convertToGL(uiPoint);
    const eng::Vec2 at = houseBanner->getPosition();
    // The position is the lower left corner. The right and top edges themselves lie outside.
    return gl.x >= at.x && gl.x < at.x + HouseBanner::kWidth && gl.y >= at.y &&
           gl.y < at.y + HouseBanner::kHeight;
}

void AdLayer::tickPictureRotation(float dt) {
    const int count = static_cast<int>(frontPictures.size());
    if (count < 2) return;
    pictureTimer += dt;
    if (pictureTimer <= kPictureSeconds) return;
    pictureTimer = 0;
    // With three pictures, 2 is followed by 0.
    currentPicture = (currentPicture + 1) % count;
    const eng::Vec2 rest = eng::Director::instance().convertToGL({winSize.width / 2, winSize.height});
    const eng::Vec2 below(rest.x, rest.y - 50);
    for (auto* list : {&frontPictures, &backPictures}) {
        if (currentPicture >= static_cast<int>(list->size())) continue;
        eng::Sprite* picture = (*list)[static_cast<size_t>(currentPicture)].get();
        reorderChild(picture, 2 * count);
        // An earlier move would otherwise go on pulling at the picture while it slides up from 50
        // units below its place.
        picture->stopAllActions();
        picture->setPosition(below);
        picture->runAction(eng::MoveTo::create(0.5f, rest));
    }
}

bool AdLayer::HitsFrontPicture(const eng::Vec2& uiPoint) const {
    if (!app || frontPictures.empty()) return false;
    return app->IsHit(frontPictures.front().get(), eng::Director::instance().convertToGL(uiPoint));
}

void AdLayer::ToucheBegan(const eng::Vec2& point) {
    // The house banner is asked first, so where it overlaps the picture it takes the touch.
    if (HitsHouseBanner(point))
        housePressed = true;
    else if (!offline && HitsFrontPicture(point))
        pressed = true;
}

void AdLayer::ToucheEnded(const eng::Vec2& point) {
    if (housePressed) {
        housePressed = false;
        // The finger has to lift on the banner as well; sliding off cancels. A hit also guarantees
        // that houseBanner is not null for the calls below.
        if (!HitsHouseBanner(point) || !app) return;
        GameAppBase* game = GameAppBase::shared();
        // The click report is optional: without a socket manager the store page opens all the
        // same.
        if (SocketManager* reports = game ? game->GetSocketManager() : nullptr)
            reports->SendAppIconClick(2, houseBanner->GetAppNumber());
        app->OpenAppStore(houseBanner->GetStoreId().c_str(), houseBanner->GetAppUrl().c_str());
        return;
    }
    if (pressed && HitsFrontPicture(point)) {
        GameAppBase* game = GameAppBase::shared();
        // The layer's own picture is reported with 0 where the house banner gives its app number.
        if (SocketManager* reports = game ? game->GetSocketManager() : nullptr)
            reports->SendAppIconClick(2, 0);
        if (app) app->ShowMyAppWebView();
    }
    pressed = false;
}
