#pragma once
// How many puzzle rooms the game has, defined once: the save keeps a clear time for each, room select
// shows a door for each, the room factory has a maker for each (and one for the ending after them),
// and the build wants a solving play script for each (tests/scripts/rooms/roomNN.play). Adding a room
// starts here; README.md lists the rest.

inline constexpr int kPuzzleRoomCount = 25;
