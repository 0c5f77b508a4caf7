/*
 * Builds the strip as a fully transparent colour layer; create returns null when init fails.
 */
#include "ads/AdLayer.h"

AdLayer* AdLayer::create() {
    auto* layer = new AdLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    return eng::autoreleased(layer);
}

bool AdLayer::init() {
    return initWithColor({0, 0, 0, 0});
}
