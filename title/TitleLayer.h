#pragma once
// The title scene's layer. For now a plain white screen with its name; the page scroller lands later.
#include "app/LayerBase.h"

namespace eng {
class Scene;
}

class TitleLayer : public LayerBase {
public:
    // A scene holding one TitleLayer with tag 1.
    static eng::Scene* scene();
    static TitleLayer* create();
    bool init() override;
    void update(float dt) override;
    // Forgets a tracked touch.
    void TouchCancel() {}

private:
    TitleLayer() = default;
};
