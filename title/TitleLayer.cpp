#include "title/TitleLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"

eng::Scene* TitleLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (TitleLayer* layer = create()) scene->addChild(layer, 0, 1);
    return scene;
}

TitleLayer* TitleLayer::create() {
    auto* layer = new TitleLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    return eng::autoreleased(layer);
}

bool TitleLayer::init() {
    if (!initWithColor({255, 255, 255, 255})) return false;
    if (eng::LabelBMFont* label = eng::LabelBMFont::create("Title", "dot_font.fnt")) {
        eng::Size win = eng::Director::instance().getWinSize();
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(win.width / 2, win.height / 2);
        label->setColor({0, 0, 0});
        label->setScale(2);
        AddUpdateNeedTexture(label->getTexture());
        addChild(label);
    }
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void TitleLayer::update(float dt) {
    LayerBase::tick(dt);
}
