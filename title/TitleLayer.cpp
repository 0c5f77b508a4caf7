/*
 * Sets the page scroller on a black, touch-enabled layer and passes frame ticks, touches and the
 * back request on to it. The scroller is made in init, which create() runs before handing the
 * layer out.
 */
#include "title/TitleLayer.h"

#include "engine/scene/Scene.h"
#include "title/TitleScrollLayer.h"

eng::Scene* TitleLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create(), 0, 1);
    return scene;
}

TitleLayer* TitleLayer::create() {
    auto* layer = new TitleLayer();
    layer->init();
    return eng::autoreleased(layer);
}

bool TitleLayer::init() {
    if (!initWithColor({0, 0, 0, 255})) return false;
    setTouchEnabled(true);
    setMultiTouchEnabled(true);
    scroller = TitleScrollLayer::create();
    addChild(scroller);
    scheduleUpdate();
    return true;
}

void TitleLayer::update(float dt) {
    tick(dt);
}

void TitleLayer::tick(float dt) {
    // The base layer's tick runs before the scroller's in each frame.
    LayerBase::tick(dt);
    scroller->tick(dt);
}

void TitleLayer::onTouchesBegan(const eng::TouchSet& touches) {
    scroller->ToucheBegan(touches);
}
void TitleLayer::onTouchesMoved(const eng::TouchSet& touches) {
    scroller->ToucheMoved(touches);
}
void TitleLayer::onTouchesEnded(const eng::TouchSet& touches) {
    scroller->ToucheEnded(touches);
}
void TitleLayer::onTouchesCancelled(const eng::TouchSet& touches) {
    scroller->ToucheCancelled(&touches);
}

void TitleLayer::TouchCancel() {
    // Null tells the scroller that no touch set comes with this cancel.
    scroller->ToucheCancelled(nullptr);
}

bool TitleLayer::GoBack() {
    // Without a scroller the back request is reported as not handled.
    return scroller && scroller->GoBack();
}
