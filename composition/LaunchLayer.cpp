/*
 * Runs the start-up sequence as a small state machine. The layer idles until the splash's
 * half-second delay calls FadeOutEnd; after that each update performs one step and sets the next
 * state: show the loading picture, load, go to the title. Loading blocks inside a single update,
 * which is why showing the picture is a step of its own before it.
 */
#include "composition/LaunchLayer.h"

#include "assetgen/Sounds.h"
#include "composition/GameApp.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "title/TitleLayer.h"

namespace {
// Goes up only after the base layer has initialised, and never comes down when a layer is
// destroyed.
int gCreated = 0;
}

int LaunchLayer::CreatedCount() {
    return gCreated;
}

eng::Scene* LaunchLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create());
    return scene;
}

LaunchLayer* LaunchLayer::create() {
    auto* layer = new LaunchLayer();
    layer->init();
    return eng::autoreleased(layer);
}

bool LaunchLayer::init() {
    if (!initWithColor({255, 255, 255, 255})) return false;
    ++gCreated;
    eng::Size win = eng::Director::instance().getWinSize();
    // Without its picture the splash draws nothing, and its delay still runs.
    eng::Sprite* splash = eng::Sprite::create("Default.png");
    splash->setPosition(win.width / 2, win.height / 2);
    addChild(splash);
    // This delayed call is the only thing here that moves the layer out of StateIdle.
    splash->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { FadeOutEnd(); })}));
    scheduleUpdate();
    return true;
}

void LaunchLayer::update(float) {
    switch (state_) {
    case StateShowLoading:
        tickStateShowLoading();
        break;
    case StatePreload:
        tickStatePreload();
        break;
    case StateGoTitle:
        tickStateGoTitle();
        break;
    default:
        break;
    }
}

void LaunchLayer::tickStateShowLoading() {
    eng::Sprite* loading = eng::Sprite::create("loading.png");
    // A missing picture leaves no texture to adjust, and the sequence goes on without it.
    if (loading->getTexture()) loading->getTexture()->setAliasTexParameters();
    loading->setAnchorPoint({0, 1});
    eng::Size win = eng::Director::instance().getWinSize();
    // The offsets are measured from the top left and then flipped. On a 320 x 480 screen, (238,
    // 460) becomes (238, 20) from the bottom left, where the picture's top left corner is placed.
    loading->setPosition(eng::Director::instance().convertToGL({win.width - 82, win.height - 20}));
    loading->setScale(2);
    addChild(loading);
    state_ = StatePreload;
}

void LaunchLayer::tickStatePreload() {
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.addImage("system_dot.png");
    cache.addImage("system.png");
    cache.addImage("game_dot.png");
    if (app) {
        for (const char* effect : sound::kEffects) app->PreloadEffect(effect);
    }
    state_ = StateGoTitle;
}

void LaunchLayer::tickStateGoTitle() {
    eng::Director::instance().replaceScene(
        eng::TransitionFade::create(0.5f, TitleLayer::scene(), {255, 255, 255}));
    // Without this, a further update during the fade would build another title scene and start the
    // fade again.
    state_ = StateIdle;
}
