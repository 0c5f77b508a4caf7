/*
 * Holds one icon sprite at the node's origin and turns a press followed by a release into a
 * request for the ad wall.
 */
#include "ads/views/GameFeatIcon.h"

#include "app/GameAppBase.h"

GameFeatIcon* GameFeatIcon::create() {
    auto* node = new GameFeatIcon();
    node->init();
    return eng::autoreleased(node);
}

bool GameFeatIcon::init() {
    if (!eng::Node::init()) return false;
    app = GameAppBase::current();
    icon = eng::Sprite::create("game_feat_icon.png");
    icon->setPosition({0, 0});
    addChild(icon);
    return true;
}

void GameFeatIcon::ToucheBegan(const eng::TouchSet&) {
    pressed = true;
}

void GameFeatIcon::ToucheEnded(const eng::TouchSet&) {
    // The facade does nothing while offline.
    if (pressed && app) app->ShowGameFeatAdView();
    // Cleared on each release, so a release without a new press opens nothing.
    pressed = false;
}
