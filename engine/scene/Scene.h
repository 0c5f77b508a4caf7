#pragma once
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace eng {

// The root of what the director shows. Content size is the design screen, anchor at the centre.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A full-screen node that can take input. Touch-enabled layers of the running scene get every touch
// phase; a layer without multi-touch only sees the first finger (the one that went down while no other
// finger was down) until it lifts. Its position is its bottom-left corner whatever its anchor; the
// anchor ((0, 0) unless changed) is the pivot of scale and rotation.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
    bool isMultiTouchEnabled() const { return multiTouch_; }
    void setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void onTouchesBegan(const TouchSet&) {}
    virtual void onTouchesMoved(const TouchSet&) {}
    virtual void onTouchesEnded(const TouchSet&) {}
    virtual void onTouchesCancelled(const TouchSet& touches) { onTouchesEnded(touches); }
    virtual void onAccelerate(const Acceleration&) {}
    virtual void onBackKey() {}
    virtual void onMenuKey() {}

private:
    bool touchEnabled_ = false, multiTouch_ = false, accelerometerEnabled_ = false, keypadEnabled_ = false;
};

// A layer filled with one colour at its opacity.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const Affine& transform) override;
};

} // namespace eng
