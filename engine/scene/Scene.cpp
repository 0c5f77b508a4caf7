/*
 * Builds the nodes that fill the window: scenes, layers and layers with a flat colour. The init
 * methods take the director's window size at the time of the call, so the size is fixed then. A
 * colour layer stores its fill in the node's ordinary colour, opacity and content size, and
 * drawing reads these back, so changing them later changes the fill.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

Scene* Scene::create() {
    auto* scene = new Scene;
    scene->init();
    return autoreleased(scene);
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().getWinSize());
    setAnchorPoint({0.5f, 0.5f});
    // In a 480 x 320 window the pivot is (240, 160), yet position (0, 0) still puts the scene's
    // corner at the origin.
    setIgnoreAnchorPointForPosition(true);
    return true;
}

Layer* Layer::create() {
    auto* layer = new Layer;
    layer->init();
    return autoreleased(layer);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().getWinSize());
    setAnchorPoint({0, 0});
    // Like scenes: the position is the corner; an anchor set later only pivots scale and rotation.
    setIgnoreAnchorPointForPosition(true);
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor;
    layer->initWithColor(color);
    return autoreleased(layer);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor;
    layer->initWithColor(color, width, height);
    return autoreleased(layer);
}

// Goes through the virtual sized overload, so a subclass that overrides that one also handles
// full-window creation.
bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::instance().getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    // Has to follow Layer::init, which sets the window's size.
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& transform) {
    if (opacity_ == 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    // Corners run row by row, (0, 0), (w, 0), (0, h), (w, h), not around the edge; sprites pass
    // theirs in the same order.
    const Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({w, 0}), transform.apply({0, h}),
                             transform.apply({w, h})};
    renderer.addColorQuad(corners, Color4B{color_.r, color_.g, color_.b, opacity_});
}

} // namespace eng
