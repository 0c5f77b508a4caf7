#pragma once
// The states every room procedure shares, and their names as play scripts may write them
// (`until state StatePlay 5` means `until state 1 5`). Light on purpose: the script runner reads the
// names without the room classes.
#include <optional>
#include <string_view>

namespace room_state {

enum State : int {
    StateBeforePlay = 0, // built, not yet taking touches (also while the room fades in)
    StatePlay = 1,
    StateInitMoveToDoor = 2,
    StateMoveToDoor = 3,
    StateInitClear = 4,
    StateClear = 5,
    StateWaitDelete = 6,
};

struct Named {
    std::string_view name;
    State state;
};
inline constexpr Named kNames[] = {
    {"StateBeforePlay", StateBeforePlay},         {"StatePlay", StatePlay},
    {"StateInitMoveToDoor", StateInitMoveToDoor}, {"StateMoveToDoor", StateMoveToDoor},
    {"StateInitClear", StateInitClear},           {"StateClear", StateClear},
    {"StateWaitDelete", StateWaitDelete},
};

inline std::optional<int> FromName(std::string_view name) {
    for (const Named& n : kNames)
        if (n.name == name) return n.state;
    return std::nullopt;
}

} // namespace room_state
