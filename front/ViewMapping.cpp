/*
 * Converts between window points, output pixels and UI points of the design screen. setSizes
 * stores the sizes the other methods read; both conversions ask screenInOutput for the letterboxed
 * rectangle on each call, so they follow a new size at once and agree with each other.
 */
#include "front/ViewMapping.h"

#include <algorithm>

namespace front {

void ViewMapping::setSizes(int windowW, int windowH, int outputW, int outputH) {
    // Sizes stay at 1 or more because the conversions divide by them.
    windowW_ = std::max(1, windowW);
    windowH_ = std::max(1, windowH);
    outputW_ = std::max(1, outputW);
    outputH_ = std::max(1, outputH);
}

eng::Rect ViewMapping::screenInOutput() const {
    const float fit = std::min(float(outputW_) / kDesignWidth, float(outputH_) / kDesignHeight);
    // An output of 800 x 1200 fits 2.5 times, cut to 2: a 640 x 960 screen at (80, 120). A fit
    // below 1, such as 0.5, is kept, as cutting it would give 0.
    const float scale = fit >= 1.0f ? float(int(fit)) : fit;
    const int w = std::max(1, int(kDesignWidth * scale));
    const int h = std::max(1, int(kDesignHeight * scale));
    return eng::Rect(float((outputW_ - w) / 2), float((outputH_ - h) / 2), float(w), float(h));
}

eng::Vec2 ViewMapping::windowToUi(float windowX, float windowY, bool* inside) const {
    const eng::Rect screen = screenInOutput();
    const float px = windowX * float(outputW_) / float(windowW_);
    const float py = windowY * float(outputH_) / float(windowH_);
    float x = (px - screen.origin.x) * kDesignWidth / screen.size.width;
    float y = (py - screen.origin.y) * kDesignHeight / screen.size.height;
    // Tested before the clamp, which moves outside points onto the edge. x = 320 or y = 480
    // already counts as outside.
    if (inside) *inside = x >= 0 && y >= 0 && x < kDesignWidth && y < kDesignHeight;
    x = std::clamp(x, 0.0f, kDesignWidth);
    y = std::clamp(y, 0.0f, kDesignHeight);
    return {x, y};
}

eng::Rect ViewMapping::uiToWindow(const eng::Rect& ui) const {
    const eng::Rect screen = screenInOutput();
    const float sx = screen.size.width / kDesignWidth * float(windowW_) / float(outputW_);
    const float sy = screen.size.height / kDesignHeight * float(windowH_) / float(outputH_);
    const float ox = screen.origin.x * float(windowW_) / float(outputW_);
    const float oy = screen.origin.y * float(windowH_) / float(outputH_);
    return eng::Rect(ox + ui.origin.x * sx, oy + ui.origin.y * sy, ui.size.width * sx, ui.size.height * sy);
}

} // namespace front
