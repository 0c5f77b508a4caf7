#pragma once
// The title scene's layer: black under the pages, and every touch handed to the page scroller.
#include "app/LayerBase.h"

namespace eng {
class Scene;
}
class TitleScrollLayer;

class TitleLayer : public LayerBase {
public:
    // A scene holding one TitleLayer with tag 1.
    static eng::Scene* scene();
    static TitleLayer* create();
    bool init() override;
    void update(float dt) override;

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override;

    // Forgets the scroller's tracked touch.
    void TouchCancel();
    bool GoBack() override;
    TitleScrollLayer* GetScroller() const { return scroller; }

private:
    TitleLayer() = default;
    void tick(float dt);

    TitleScrollLayer* scroller = nullptr; // a child of this layer
};
