#pragma once
// Where the run of rooms ends. Room indexes count from 0 (room 1 as the player counts it) up to the
// last puzzle room; the ending room comes after it and fills the whole screen, outside the HUD's frame.

#include "save/RoomCount.h"

namespace room_index {

inline constexpr int kLastPuzzleRoom = kPuzzleRoomCount - 1;
inline constexpr int kEndingRoom = kLastPuzzleRoom + 1;

} // namespace room_index
