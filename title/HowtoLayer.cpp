/*
 * Shows one full-screen picture and pops its scene when a press that began on the close corner is
 * released, or on the back key. Both ways end in Close, which also switches the layer off.
 */
#include "title/HowtoLayer.h"

#include "app/GameAppBase.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "title/TitleArt.h"

namespace {
// In view coordinates, the same system as getLocationInView: x and y from 8 to 40.
const eng::Rect kCloseUI(8, 8, 32, 32);
} // namespace

eng::Scene* HowtoLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create());
    return scene;
}

HowtoLayer* HowtoLayer::create() {
    auto* layer = new HowtoLayer();
    layer->Init();
    return eng::autoreleased(layer);
}

void HowtoLayer::Init() {
    initWithColor({255, 255, 255, 255});
    setTouchEnabled(true);
    setMultiTouchEnabled(true);
    setKeypadEnabled(true);
    app = GameAppBase::shared();
    // The picture's file name is a localized text, so each language can have its own.
    const std::string file = title::TextOr("screenHowto", "screen_howto.png");
    if (eng::Sprite* picture = eng::Sprite::create(file)) {
        picture->setPosition(title::UI(160, 240));
        addChild(picture, 0);
    }
}

void HowtoLayer::onTouchesBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (active && touch && kCloseUI.containsPoint(touch->getLocationInView())) pressed = true;
}

void HowtoLayer::onTouchesEnded(const eng::TouchSet& touches) {
    // The release may be anywhere; what counts is that the press began in the corner.
    if (!active || !pressed || touches.empty()) return;
    Close();
}

void HowtoLayer::Close() {
    if (app) app->PlayEffectAsync(sound::button, false);
    eng::Director::instance().popScene();
    // Keeps a later touch or back key from popping a second scene.
    active = false;
    pressed = false;
}

// Reports the key as handled even after closing.
bool HowtoLayer::GoBack() {
    if (active) Close();
    return true;
}
