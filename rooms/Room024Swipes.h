#pragma once
// Room 24's rule: swipes judged against the way the little figure points. A right swipe adds to the
// streak and a wrong one ends it; after four right swipes in a row the figure points down, and the
// fifth brings in the door. Upward swipes never count, downward ones only once the figure points down.
#include "engine/core/Geometry.h"

class Room024Swipes {
public:
    enum Figure { FigureLeft = 0, FigureRight = 1, FigureDown = 2, FigureUp = 3 };
    enum ScrollDirection { ScrollRight = 0, ScrollLeft = 1, ScrollUp = 2, ScrollDown = 3 };
    static constexpr int kStreakForDoor = 5;

    // The sector of a stroke (UI points): 0 down, 1 left, 2 up, 3 right; -1 when too short to count.
    static int SwipeSector(const eng::Vec2& d);
    static int ScrollDirectionOfSector(int sector);
    static int FigureOfSector(int sector);
    // The next figure after a swipe; keeps `previousFigure` and `repeats` up to date. `coin` is the
    // random draw (0 or 1) used when the figure is not forced.
    static int NextFigure(bool right, int count, int coin, int& previousFigure, int& repeats);

    // The figure first shown.
    void Start(int figure) { previousFigure = figure; }
    // Whether a swipe that scrolls this way is taken at all.
    bool IsSwipeTaken(int direction) const;
    // Judges a taken swipe against the figure shown; returns whether it was right.
    bool Judge(int shownFigure, int sector);
    // After a right swipe that makes four or more in a row the next figure needs no coin.
    bool IsFigureForced(bool right) const { return right && streak > 3; }
    // The next figure, with the coin drawn when it is not forced.
    int NextFigure(bool right, int coin) { return NextFigure(right, streak, coin, previousFigure, repeats); }
    bool IsDoorReached() const { return streak >= kStreakForDoor; }
    int Streak() const { return streak; }

private:
    int streak = 0;
    int previousFigure = -1;
    int repeats = 0;
};
