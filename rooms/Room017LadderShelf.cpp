/*
 * Holds the two drags within their travel and tests whether both have reached the far end.
 */
#include "rooms/Room017LadderShelf.h"

#include "rooms/RoomCorner.h"

float Room017LadderShelf::LimitLadderY(float wanted) {
    if (wanted <= kLadderTop) return kLadderTop;
    if (wanted >= kLadderBottom) return kLadderBottom;
    return wanted;
}

float Room017LadderShelf::LimitShelfX(float wanted) {
    if (wanted <= kShelfLeft) return kShelfLeft;
    if (wanted >= kShelfRight) return kShelfRight;
    return wanted;
}

bool Room017LadderShelf::IsWayOut(int doorOpened, const eng::Vec2& ladderUI, const eng::Vec2& shelfUI) {
    // The limits count from the room's corner but the positions are UI points, so the corner is
    // added first.
    return doorOpened != 0 && ladderUI.y >= kLadderBottom + room::kCorner.y &&
           shelfUI.x <= kShelfLeft + room::kCorner.x;
}
