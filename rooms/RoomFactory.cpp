#include "rooms/RoomFactory.h"

#include "engine/core/Random.h"
#include "rooms/RoomProc001.h"
#include "rooms/RoomProc002.h"
#include "rooms/RoomProc003.h"
#include "rooms/RoomProc004.h"
#include "rooms/RoomProc005.h"
#include "rooms/RoomProc006.h"
#include "rooms/RoomProc007.h"
#include "rooms/RoomProc008.h"
#include "rooms/RoomProc009.h"
#include "rooms/RoomProc010.h"
#include "rooms/RoomProc011.h"
#include "rooms/RoomProc012.h"
#include "rooms/RoomProc013.h"
#include "rooms/RoomProc014.h"
#include "rooms/RoomProc015.h"
#include "rooms/RoomProc016.h"
#include "rooms/RoomProc017.h"
#include "rooms/RoomProc018.h"
#include "rooms/RoomProc019.h"
#include "rooms/RoomProc020.h"
#include "rooms/RoomProc021.h"
#include "rooms/RoomProc022.h"
#include "rooms/RoomProc023.h"
#include "rooms/RoomProc024.h"
#include "rooms/RoomProc025.h"
#include "rooms/RoomProcEND.h"
#include "save/RoomCount.h"

#include <cstdlib>
#include <iterator>
#include <optional>

namespace {
template <class Room> RoomProcBase* Make(eng::Node* parent) {
    return new Room(parent);
}
using Maker = RoomProcBase* (*)(eng::Node*);

// One line per room, in room order, then the ending room.
const Maker kRooms[] = {
    Make<RoomProc001>, // room 1
    Make<RoomProc002>, // room 2
    Make<RoomProc003>, // room 3
    Make<RoomProc004>, // room 4
    Make<RoomProc005>, // room 5
    Make<RoomProc006>, // room 6
    Make<RoomProc007>, // room 7
    Make<RoomProc008>, // room 8
    Make<RoomProc009>, // room 9
    Make<RoomProc010>, // room 10
    Make<RoomProc011>, // room 11
    Make<RoomProc012>, // room 12
    Make<RoomProc013>, // room 13
    Make<RoomProc014>, // room 14
    Make<RoomProc015>, // room 15
    Make<RoomProc016>, // room 16
    Make<RoomProc017>, // room 17
    Make<RoomProc018>, // room 18
    Make<RoomProc019>, // room 19
    Make<RoomProc020>, // room 20
    Make<RoomProc021>, // room 21
    Make<RoomProc022>, // room 22
    Make<RoomProc023>, // room 23
    Make<RoomProc024>, // room 24
    Make<RoomProc025>, // room 25
    Make<RoomProcEND>, // the ending room
};
static_assert(std::size(kRooms) == kPuzzleRoomCount + 1, "a maker for every room and the ending");

// A seed waiting for the next room: scripted runs ask for one so a random room's layout does not depend
// on how many draws the rooms before it took.
std::optional<long> pendingRoomSeed;
} // namespace

void SeedBeforeNextRoom(long seed) {
    pendingRoomSeed = seed;
}

RoomProcBase* CreateRoomProc(int roomIndex, eng::Node* parent) {
    Maker make = nullptr;
    if (roomIndex >= 0 && roomIndex < int(std::size(kRooms))) make = kRooms[roomIndex];
    if (!make) make = Make<RoomProc001>;
    if (pendingRoomSeed) {
        eng::SeedRandom(*pendingRoomSeed);
        pendingRoomSeed.reset();
    }
    return make(parent);
}
