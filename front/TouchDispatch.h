#pragma once
// Hands one phase's touch set to the Director: the desktop window, the web page and the headless runner
// all deliver their touches through it.
#include "engine/core/Geometry.h"

#include <utility>
#include <vector>

namespace front {

enum class TouchPhase;

void DispatchTouches(TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& uiTouches);
// One touch of that phase.
void DispatchTouch(TouchPhase phase, int id, const eng::Vec2& ui);

} // namespace front
