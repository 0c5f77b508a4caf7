#include "ads/views/GameFeatIcon.h"

#include "app/GameAppBase.h"

GameFeatIcon* GameFeatIcon::create() {
    auto* node = new GameFeatIcon();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    return eng::autoreleased(node);
}

bool GameFeatIcon::init() {
    if (!eng::Node::init()) return false;
    app = GameAppBase::current();
    if (eng::Sprite* sprite = eng::Sprite::create("game_feat_icon.png")) {
        sprite->setPosition({0, 0});
        addChild(sprite);
        icon = sprite;
    }
    return true;
}

void GameFeatIcon::ToucheBegan(const eng::TouchSet&) {
    pressed = true;
}

void GameFeatIcon::ToucheEnded(const eng::TouchSet&) {
    // The facade does nothing while offline.
    if (pressed && app) app->ShowGameFeatAdView();
    pressed = false;
}
