/*
 * Runs the pop-up as a small state machine driven by tick: wait to build, idle, wait to open, then
 * idle again. Touches count only while idle, so nothing can be tapped before the build or while
 * the store is about to open. Both waits share one timer, and the app picked by the build is kept
 * in appNumber, storeId and appUrl until the tap uses it.
 */
#include "ads/views/RecommendLayer.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/IconSprite.h"
#include "app/GameAppBase.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "online/SocketManager.h"

#include <cstdlib>
#include <vector>

RecommendLayer* RecommendLayer::create() {
    auto* layer = new RecommendLayer();
    layer->init();
    return eng::autoreleased(layer);
}

bool RecommendLayer::init() {
    if (!initWithColor({0, 0, 0, 0})) return false;
    app = GameAppBase::current();
    state = kStateWaitBuild;
    timer = 0;
    return true;
}

void RecommendLayer::tick(float dt) {
    if (state == kStateWaitBuild)
        tickStateWaitBuild(dt);
    else if (state == kStateWaitOpen)
        tickStateWaitOpen(dt);
}

eng::Sprite* RecommendLayer::AddFadingSprite(eng::Sprite* sprite, float x, float y) {
    if (!sprite || !sprite->getTexture()) return nullptr;
    // x and y are UI coordinates, while node positions are GL ones.
    sprite->setPosition(eng::Director::instance().convertToGL({x, y}));
    sprite->setOpacity(0);
    sprite->runAction(eng::FadeTo::create(0.1f, 255));
    addChild(sprite);
    return sprite;
}

void RecommendLayer::tickStateWaitBuild(float dt) {
    timer += dt;
    // The early returns below do not reset the timer, so once 0.25 seconds have passed every tick
    // tries again.
    if (timer < kDelay) return;
    CAppInfoDownloadManager* downloads = app ? app->GetAppInfoDownloadManager() : nullptr;
    if (!downloads) return;
    std::vector<int> enabled;
    downloads->GetEnableAppInfoIndex(enabled);
    if (enabled.empty()) return; // looked for again next frame
    // The last enabled app is favoured: it is taken outright half the time, and the even draw can
    // land on it too. With four enabled apps it comes up in 0.5 + 0.5 / 4 = 62.5% of the cases.
    int chosen = enabled.back();
    if (static_cast<int>(eng::RandomUnit() * 100) < 50) {
        const auto pick = static_cast<size_t>(eng::RandomUnit() * static_cast<double>(enabled.size()));
        // The clamp keeps the index inside the list even if the draw rounds up to its size.
        chosen = enabled[std::min(pick, enabled.size() - 1)];
    }
    std::string iconFile, index;
    downloads->GetAppIconFileName(chosen, iconFile);
    // With no file, only the shadow is drawn and icon stays null, so HitsIcon refuses every tap.
    if (!app->IsFileExist(iconFile.c_str())) iconFile.clear();
    downloads->GetAppURL(chosen, appUrl);
    downloads->GetAppInfo(chosen, index, storeId);
    appNumber = std::atoi(index.c_str());

    AddFadingSprite(eng::Sprite::create("recommend_shadow.png"), 29, 29);
    if (!iconFile.empty()) {
        icon = AddFadingSprite(ads::CreateIconSprite(iconFile), 28, 28);
        AddFadingSprite(eng::Sprite::create("pr_badge.png"), 18, 16);
    }
    state = kStateIdle;
}

void RecommendLayer::tickStateWaitOpen(float dt) {
    timer += dt;
    if (timer < kDelay) return;
    if (app) app->OpenAppStore(storeId.c_str(), appUrl.c_str());
    // Leaving the state here makes one tap open the store only once.
    state = kStateIdle;
}

bool RecommendLayer::HitsIcon(const eng::Vec2& uiPoint) const {
    return app && icon && app->IsHit(icon.get(), eng::Director::instance().convertToGL(uiPoint));
}

void RecommendLayer::ToucheBegan(const eng::Vec2& point) {
    if (state != kStateIdle) return;
    if (HitsIcon(point)) pressed = true;
}

void RecommendLayer::ToucheEnded(const eng::Vec2& point) {
    if (state != kStateIdle) return;
    if (pressed && HitsIcon(point)) {
        if (app) app->PlayEffectAsync(sound::button);
        GameAppBase* game = GameAppBase::shared();
        // The click is reported through the running application's own socket manager and skipped
        // when there is none. The store opens either way.
        if (SocketManager* reports = game ? game->GetSocketManager() : nullptr)
            reports->SendAppIconClick(1, appNumber);
        timer = 0;
        state = kStateWaitOpen;
    }
    // Cleared wherever the finger lifts, so a press that slid off the icon cannot complete with a
    // later touch.
    pressed = false;
}
