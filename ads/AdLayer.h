#pragma once
// The bottom ad strip of the title screen. For now it only remembers whether the strip is wanted and
// takes the touches the title scroller forwards; the banner and the own-ad picture come later.
#include "engine/core/Geometry.h"
#include "engine/scene/Scene.h"

class AdLayer : public eng::LayerColor {
public:
    static AdLayer* create();
    bool init() override;

    void SetShowAd(bool show) { showAd = show; }
    bool IsShowAd() const { return showAd; }
    // Points in UI coordinates.
    void ToucheBegan(const eng::Vec2& point) { (void)point; }
    void ToucheEnded(const eng::Vec2& point) { (void)point; }
    void tick(float dt) { (void)dt; }

protected:
    AdLayer() = default;

private:
    bool showAd = false;
};
