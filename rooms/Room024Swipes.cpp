/*
 * Turns a stroke into a sector, then into a scroll direction and a figure to judge. The table
 * lookups do not check their index, so a -1 from SwipeSector must be dropped first.
 */
#include "rooms/Room024Swipes.h"

#include <cmath>

namespace {
constexpr int kSectorScroll[4] = {3, 1, 2, 0};
constexpr int kSectorFigure[4] = {2, 0, 3, 1};
} // namespace

int Room024Swipes::SwipeSector(const eng::Vec2& d) {
    const int distance = static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y));
    if (distance <= 15) return -1;
    const int a = static_cast<int>(std::atan2(d.y, d.x) * 180.0 / M_PI);
    // Adding 270 keeps the angle positive, and 45 centres the sectors: straight down is 90, giving
    // 0, and 60 gives 375 / 90 = 4, which wraps to 0.
    return ((((a + 270) % 360) + 45) / 90) % 4;
}

int Room024Swipes::ScrollDirectionOfSector(int sector) {
    return kSectorScroll[sector];
}

int Room024Swipes::FigureOfSector(int sector) {
    return kSectorFigure[sector];
}

int Room024Swipes::NextFigure(bool right, int count, int coin, int& previous, int& repeats) {
    int h = right && count > 3 ? static_cast<int>(FigureDown) : coin;
    if (h == previous) {
        ++repeats;
        // A fourth equal coin in a row is turned over: 0, 0, 0, 0 shows 0, 0, 0, 1.
        if (repeats > 2) {
            repeats = 0;
            h = 1 - h;
        }
    } else {
        repeats = 0;
    }
    previous = h;
    return h;
}

bool Room024Swipes::IsSwipeTaken(int direction) const {
    if (direction == ScrollUp) return false;
    return direction != ScrollDown || streak > 3;
}

bool Room024Swipes::Judge(int shownFigure, int sector) {
    const bool right = shownFigure == FigureOfSector(sector);
    streak = right ? streak + 1 : 0;
    return right;
}
