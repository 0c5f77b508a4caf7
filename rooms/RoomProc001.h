#pragma once
// Room 1: the door is closed but not locked. Touch it and the player walks out.
#include "rooms/RoomProcBase.h"

class RoomProc001 : public RoomProcBase {
public:
    explicit RoomProc001(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
};
