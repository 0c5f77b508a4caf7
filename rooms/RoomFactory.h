#pragma once
// Makes the procedure of a room by its index: 0..24 the puzzle rooms, 25 the ending room.
#include "engine/scene/Node.h"

class RoomProcBase;

// Returns a new room (reference count 1, owned by the caller). Unknown indexes give room 1.
RoomProcBase* CreateRoomProc(int roomIndex, eng::Node* parent);

// Seeds the random generator with `seed` just before the next room is made, once. Rooms that lay out
// their puzzle with the game's random draws (engine/core/Random.h) then come out the same however many draws
// came before (scripted runs).
void SeedBeforeNextRoom(long seed);
