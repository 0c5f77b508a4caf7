#pragma once
// Room 17: the player stands on a high shelf. Pull the hanging ladder all the way down, slide the shelf
// all the way left so it meets the ladder, and open the door; he walks the shelf, climbs down and leaves.
#include "rooms/Room017LadderShelf.h"
#include "rooms/RoomProcBase.h"

class RoomProc017 : public RoomProcBase {
public:
    explicit RoomProc017(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickStatePlay(float) override;
    void tickStateInitMoveToDoor() override;
    void DragBy(const eng::Vec2& d);

    eng::RefPtr<SpriteUnRetina> ladder;
    eng::RefPtr<SpriteUnRetina> shelf;
    SpriteUnRetina* dragged = nullptr; // the ladder or the shelf, both owned above
    eng::Vec2 previousTouchPoint;      // UI; (0, 0) until a drag has seen a move
    int doorOpened = 0;
};
