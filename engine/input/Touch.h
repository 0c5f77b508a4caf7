#pragma once
// One finger. The director owns the live touches; handlers get them in TouchSets for one phase.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include <vector>

namespace eng {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& uiPoint);
    int getId() const { return id_; }
    // GL points of the design screen (origin bottom-left, y up).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // UI points (origin top-left, y down).
    Vec2 getLocationInView() const { return ui_; }
    Vec2 getPreviousLocationInView() const { return prevUi_; }
    Vec2 getStartLocationInView() const { return startUi_; }

    void moveTo(const Vec2& uiPoint);

private:
    int id_;
    Vec2 ui_, prevUi_, startUi_;
};

// The touches of one phase, in the order the platform reported them.
using TouchSet = std::vector<Touch*>;

// One accelerometer sample in g, axes of the device: x to the right edge, y to the top edge, z out of
// the screen. Upright portrait reads (0, -1, 0).
struct Acceleration {
    double x = 0, y = -1, z = 0;
    double timestamp = 0;
};

} // namespace eng
