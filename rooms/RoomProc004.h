#pragma once
// Room 4: the room is dark until the switch is touched. The light hanging from the ceiling slides
// along its rail by its handle and the player always walks to stand under it; the door opens only
// while the light hangs over it, and the player leaves once he has followed the light there.
#include "rooms/RoomProcBase.h"

class RoomProc004 : public RoomProcBase {
public:
    explicit RoomProc004(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickStatePlay(float dt) override;
    bool IsOnHandle(const eng::Vec2& touchUI) const;

    eng::RefPtr<SpriteUnRetina> light;
    eng::RefPtr<SpriteUnRetina> cover;
    eng::RefPtr<SpriteUnRetina> switchSprite;
    eng::Touch* draggingTouch = nullptr; // identity only; the base keeps the touch alive
    eng::Vec2 previousTouchPoint;
    eng::Vec2 lastStop;
    int switchedOn = 0;
    int doorOpened = 0;
    float followDelay = 0;
};
