#pragma once
// The hints of each puzzle room, as keys of the string tables: two or three per room, from a nudge
// to the step itself, shown in this order.
#include <string>
#include <vector>

namespace hint_book {

// The room index's hint keys; empty for an index outside the puzzle rooms.
const std::vector<std::string>& Keys(int roomIndex);

} // namespace hint_book
