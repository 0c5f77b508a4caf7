#pragma once
// Room 24: a swiping game on pictures of the room. Swipe the way the little figure points; every swipe
// slides in a new picture. Five right swipes in a row light the lamps and bring in the picture with
// the door, which then gives way to the real room and its real door.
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
    enum Figure { FigureLeft = 0, FigureRight = 1, FigureDown = 2, FigureUp = 3 };
    enum ScrollDirection { ScrollRight = 0, ScrollLeft = 1, ScrollUp = 2, ScrollDown = 3 };

    explicit RoomProc024(eng::Node* parent);

    // The sector of a stroke (UI points): 0 down, 1 left, 2 up, 3 right; -1 when too short to count.
    static int SwipeSector(const eng::Vec2& d);
    static int ScrollDirectionOfSector(int sector);
    static int FigureOfSector(int sector);
    // The next figure after a swipe; keeps `previousFigure` and `repeats` up to date. `coin` is the
    // random draw (0 or 1) used when the figure is not forced.
    static int NextFigure(bool right, int count, int coin, int& previousFigure, int& repeats);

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
    int count = 0;
    int scrollDirection = 0;
    int previousFigure = -1;
    int repeats = 0;
};
