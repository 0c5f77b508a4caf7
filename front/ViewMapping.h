#pragma once
// Where the design screen lies in the window: shown whole, centred, at a whole-number scale when one
// fits (letterbox borders around it), shrunk only when the window is smaller than the design screen.
// The renderer scales the same way; this maps window points (mouse, fingers) back to UI points.
#include "engine/core/Geometry.h"

namespace front {

class ViewMapping {
public:
    // window: the window's size in window points; output: the renderer's output size in pixels (they
    // differ on high-density screens).
    void setSizes(int windowW, int windowH, int outputW, int outputH);

    // The design screen in output pixels.
    eng::Rect screenInOutput() const;
    // A window point as a UI point of the design screen. `inside` tells whether it lies on the screen
    // (the result is clamped to the screen edges either way).
    eng::Vec2 windowToUi(float windowX, float windowY, bool* inside = nullptr) const;
    // A UI rectangle in window points (the text-input rectangle of an edit box).
    eng::Rect uiToWindow(const eng::Rect& ui) const;

    static constexpr float kDesignWidth = 320, kDesignHeight = 480;

private:
    int windowW_ = 320, windowH_ = 480, outputW_ = 320, outputH_ = 480;
};

} // namespace front
