/*
 * Keeps a finger's current, previous and starting points in UI coordinates and converts them
 * through the director on each GL query, so moveTo just shifts two points.
 */
#include "engine/input/Touch.h"

#include "engine/core/Director.h"

namespace eng {

Touch::Touch(int id, const Vec2& uiPoint) : id_(id), ui_(uiPoint), prevUi_(uiPoint), startUi_(uiPoint) {}

Vec2 Touch::getLocation() const {
    return Director::instance().convertToGL(ui_);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::instance().convertToGL(prevUi_);
}

Vec2 Touch::getStartLocation() const {
    return Director::instance().convertToGL(startUi_);
}

void Touch::moveTo(const Vec2& uiPoint) {
    prevUi_ = ui_;
    ui_ = uiPoint;
}

} // namespace eng
