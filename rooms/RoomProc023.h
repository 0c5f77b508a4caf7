#pragma once
// Room 23: a huge cover hides the door. Drag it until its opening lies over the door, then touch the
// door.
#include "rooms/Room023Cover.h"
#include "rooms/RoomProcBase.h"

class RoomProc023 : public RoomProcBase {
public:
    explicit RoomProc023(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void GrabCover(eng::Touch* touch);

    eng::RefPtr<SpriteUnRetina> cover;
    SpriteUnRetina* dragged = nullptr; // the cover while held
    eng::Vec2 previousTouchPoint;      // UI
};
