#pragma once
// Room 10: four parts lie about the room and each belongs in one place of the row above the door.
// Drag each near its place to snap it in; the door stays locked until all four sit exactly there.
#include "rooms/Room010Parts.h"
#include "rooms/RoomProcBase.h"

class RoomProc010 : public RoomProcBase {
public:
    explicit RoomProc010(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    static eng::Vec2 GetCorrectPos(int part) { return Room010Parts::GetCorrectPos(part); }
    bool ClearCheck() const;
    void PartsMoveEnd(int part);
    void TakePart(const eng::Vec2& glPoint);

    eng::RefPtr<SpriteUnRetina> parts[Room010Parts::kCount];
    int selectedPart = -1;
    eng::Vec2 previousTouchPoint;
};
