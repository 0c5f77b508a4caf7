#pragma once
// Room 24: a swiping game on pictures of the room. Swipe the way the little figure points; every swipe
// slides in a new picture. Five right swipes in a row light the lamps and bring in the picture with
// the door, which then gives way to the real room and its real door.
#include "rooms/Room024Swipes.h"
#include "rooms/RoomProcBase.h"
#include <vector>

// One picture of the room sliding across the screen.
class StageInfo : public eng::Ref {
public:
    std::vector<eng::RefPtr<SpriteUnRetina>> sprites; // in the order made
    bool right = false;                               // made by a swipe the way the figure pointed
    int figure = 0;                                   // 0 left, 1 right, 2 down, 3 up
};

class RoomProc024 : public RoomProcBase {
public:
    enum SubState { SubIdle = 0, SubInitScroll = 1, SubScroll = 2 };

    explicit RoomProc024(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    eng::RefPtr<StageInfo> MakeNewStageInfo(bool right, bool doorStage, int lamps, int figure, int direction);
    void TouchesBeganStatePlaySubIdle(const eng::TouchSet& touches);
    void TouchesEndedStatePlaySubIdle(const eng::TouchSet& touches);
    void tickStatePlay(float dt) override;
    void tickStatePlaySubInitScroll();
    void tickStatePlaySubScroll(float dt);
    void RemoveStage(StageInfo* stage);

    std::vector<eng::RefPtr<StageInfo>> stages; // oldest first
    eng::Vec2 swipeStart;                       // UI
    int subState = SubIdle;
    Room024Swipes swipes;
    int scrollDirection = 0;
};
