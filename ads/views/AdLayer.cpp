#include "ads/views/AdLayer.h"

#include "app/GameAppBase.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "online/SocketManager.h"

namespace {
// The localized picture name of key, or empty when the host has none.
std::string PictureName(GameAppBase* app, const char* key) {
    std::string name;
    if (app) app->GetString(key, name);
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
    offline = !(app && app->IsInternetConnection());

    const std::string key = "adFileName" + std::to_string(1);
    std::string front = PictureName(app, key.c_str());
    if (offline) front = "my_ad_0_offline.png";
    if (!front.empty()) {
        eng::Sprite* picture = eng::Sprite::create(front);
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
        addChild(picture, -1 + 2 * static_cast<int>(i));
        backPictures.emplace_back(picture);
    }
    schedule([this](float dt) { tick(dt); }, "tick");
    return true;
}

void AdLayer::SetShowAd(bool show) {
    showAd = show;
    if (show) {
        bannerState = kBannerRequested;
    } else {
        bannerState = kBannerHidden;
        if (app) app->HideAdViewAnimate();
    }
    const bool visible = show && offline;
    for (auto& picture : frontPictures) picture->setVisible(visible);
    for (auto& picture : backPictures) picture->setVisible(visible);
}

void AdLayer::tick(float dt) {
    tickPictureRotation(dt);
    if (bannerState == kBannerHidden) return;
    if (bannerState == kBannerRequested) {
        if (app) app->ShowAdView(true, 0.25f);
        bannerState = kBannerShown;
    }
    rotateTimer += dt;
    if (rotateTimer >= kRotateSeconds) {
        rotateTimer = 0;
        // The facade only rotates while online.
        if (app) app->RotateAd();
    }
}

void AdLayer::tickPictureRotation(float dt) {
    const int count = static_cast<int>(frontPictures.size());
    if (count < 2) return;
    pictureTimer += dt;
    if (pictureTimer <= kPictureSeconds) return;
    pictureTimer = 0;
    currentPicture = (currentPicture + 1) % count;
    const eng::Vec2 rest = eng::Director::instance().convertToGL({winSize.width / 2, winSize.height});
    const eng::Vec2 below(rest.x, rest.y - 50);
    for (auto* list : {&frontPictures, &backPictures}) {
        if (currentPicture >= static_cast<int>(list->size())) continue;
        eng::Sprite* picture = (*list)[static_cast<size_t>(currentPicture)].get();
        reorderChild(picture, 2 * count);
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
    if (!offline && HitsFrontPicture(point)) pressed = true;
}

void AdLayer::ToucheEnded(const eng::Vec2& point) {
    if (pressed && HitsFrontPicture(point)) {
        GameAppBase* game = GameAppBase::shared();
        if (SocketManager* reports = game ? game->GetSocketManager() : nullptr)
            reports->SendAppIconClick(2, 0);
        if (app) app->ShowMyAppWebView();
    }
    pressed = false;
}
