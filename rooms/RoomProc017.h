#pragma once
// Room 17: the player stands on a high shelf. Pull the hanging ladder all the way down, slide the shelf
// all the way left so it meets the ladder, and open the door; he walks the shelf, climbs down and leaves.
#include "rooms/RoomProcBase.h"

class RoomProc017 : public RoomProcBase {
public:
    explicit RoomProc017(eng::Node* parent);

    // Travel limits, in points from the room's top-left corner: the ladder's centre y and the shelf's
    // centre x after a drag step that would take them to `wanted`.
    static float LimitLadderY(float wanted);
    static float LimitShelfX(float wanted);
    // The way out is open once the door is open, the ladder is fully down and the shelf fully left.
    static bool IsWayOut(int doorOpened, const eng::Vec2& ladderUI, const eng::Vec2& shelfUI);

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
