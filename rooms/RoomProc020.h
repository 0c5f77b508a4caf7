#pragma once
// Room 20: a mirror maze. The player walks the lower maze and the door the upper one, always in the
// opposite direction. Open the door and bring both into the middle cell together; one alone (or both
// with the door shut) flashes the screen and puts them back at their starts.
#include "rooms/RoomProcBase.h"

class RoomProc020 : public RoomProcBase {
public:
    explicit RoomProc020(eng::Node* parent);

    // Maze values: 1 wall, 0 free, 2 the middle cell. Points are measured from the background's
    // top-left corner (UI point - (16, 48)); outside the map counts as wall.
    static int GetMapNo(const eng::Vec2& r);
    // The step a touch at `touchUI` asks of the player standing at `playerUI`: (0, 0) for none.
    static eng::Vec2 GetStepDirection(const eng::Vec2& playerUI, const eng::Vec2& touchUI);
    // Where the player (maze point) ends after step s; false when a wall stops it (nothing moves).
    static bool StepPlayer(eng::Vec2& r, const eng::Vec2& s);
    // The door's mirrored step: -s, or no move where a wall is in the way; never below the middle.
    static void StepDoor(eng::Vec2& rd, const eng::Vec2& s);
    // How many of the two pieces stand in the middle cell, from their UI centres.
    static int GetFadeoutPosCount(const eng::Vec2& doorUI, const eng::Vec2& playerUI);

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
