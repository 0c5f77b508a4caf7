#pragma once
// The room picture's top-left corner on the screen (UI points); room points count from it. Defined
// here once, so the rule models can use it without the room's base class.
#include "engine/core/Geometry.h"

namespace room {
inline constexpr eng::Vec2 kCorner{16, 48};
} // namespace room
