#pragma once
// Room 20: a mirror maze. The player walks the lower maze and the door the upper one, always in the
// opposite direction. Open the door and bring both into the middle cell together; one alone (or both
// with the door shut) flashes the screen and puts them back at their starts.
#include "rooms/Room020Maze.h"
#include "rooms/RoomProcBase.h"

class RoomProc020 : public RoomProcBase {
public:
    explicit RoomProc020(eng::Node* parent);

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    enum SubState { SubIdle = 0, SubInitFadeout = 1, SubFadeout = 2, SubInitClear = 3, SubClear = 4 };

    void tickStatePlay(float dt) override;
    void tickStatePlaySubIdle(float dt);
    void tickStatePlaySubInitFadeout();
    void tickStatePlaySubInitClear();
    void tickStateInitMoveToDoor() override;
    void MoveProcCore(const eng::Vec2& touchUI);
    void CheckPosition();
    void FadeoutEnd();
    void SubInitClearEnd();

    int doorOpened = 0;
    int subState = SubIdle;
    float checkTimer = 0;
};
