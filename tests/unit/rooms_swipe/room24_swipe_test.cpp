// How the swiping room reads a stroke and picks the next figure.
#include "rooms/RoomProc024.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kDown = 0, kLeft = 1, kUp = 2, kRight = 3;

TEST(Room24Swipe, StrokesOfFifteenPointsOrLessAreNotSwipes) {
    EXPECT_EQ(RoomProc024::SwipeSector({15, 0}), -1);
    EXPECT_EQ(RoomProc024::SwipeSector({15.9f, 0}), -1); // the distance is truncated
    EXPECT_EQ(RoomProc024::SwipeSector({0, -15}), -1);
    EXPECT_EQ(RoomProc024::SwipeSector({10, 11}), -1); // 14.87
    EXPECT_EQ(RoomProc024::SwipeSector({16, 0}), kRight);
    EXPECT_EQ(RoomProc024::SwipeSector({12, 12}), kDown); // 16.97, at 45 degrees
}

TEST(Room24Swipe, SectorsOnTheBoundaries) {
    // UI points: y grows downwards, so a positive y is a swipe down. The diagonals belong to the
    // sector clockwise of them.
    struct Case {
        eng::Vec2 d;
        int sector;
    };
    const Case cases[] = {
        {{100, 0}, kRight}, {{50, 50}, kDown}, {{0, 100}, kDown}, {{-50, 50}, kLeft},
        {{-100, 0}, kLeft}, {{-50, -50}, kUp}, {{0, -100}, kUp},  {{50, -50}, kRight},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomProc024::SwipeSector(c.d), c.sector) << c.d.x << "," << c.d.y;
}

TEST(Room24Swipe, SectorsByTruncatedAngle) {
    // Angles are truncated to whole degrees first, so 44.9 still counts as 44.
    struct Case {
        double degrees;
        int sector;
    };
    const Case cases[] = {
        {10, kRight},  {44.5, kRight}, {45.5, kDown}, {134.5, kDown},  {135.5, kLeft},  {-170, kLeft},
        {-135.5, kUp}, {-134.5, kUp},  {-46.5, kUp},  {-45.5, kRight}, {-44.5, kRight}, {-136.5, kLeft},
    };
    for (const Case& c : cases) {
        const double r = c.degrees * M_PI / 180.0;
        const eng::Vec2 d(static_cast<float>(100 * std::cos(r)), static_cast<float>(100 * std::sin(r)));
        EXPECT_EQ(RoomProc024::SwipeSector(d), c.sector) << c.degrees;
    }
}

TEST(Room24Swipe, SectorGivesScrollAndExpectedFigure) {
    EXPECT_EQ(RoomProc024::ScrollDirectionOfSector(kDown), RoomProc024::ScrollDown);
    EXPECT_EQ(RoomProc024::ScrollDirectionOfSector(kLeft), RoomProc024::ScrollLeft);
    EXPECT_EQ(RoomProc024::ScrollDirectionOfSector(kUp), RoomProc024::ScrollUp);
    EXPECT_EQ(RoomProc024::ScrollDirectionOfSector(kRight), RoomProc024::ScrollRight);
    EXPECT_EQ(RoomProc024::FigureOfSector(kDown), RoomProc024::FigureDown);
    EXPECT_EQ(RoomProc024::FigureOfSector(kLeft), RoomProc024::FigureLeft);
    EXPECT_EQ(RoomProc024::FigureOfSector(kUp), RoomProc024::FigureUp);
    EXPECT_EQ(RoomProc024::FigureOfSector(kRight), RoomProc024::FigureRight);
}

TEST(Room24Swipe, AfterFourRightSwipesTheFigurePointsDown) {
    int previous = 1, repeats = 0;
    EXPECT_EQ(RoomProc024::NextFigure(true, 4, 0, previous, repeats), RoomProc024::FigureDown);
    EXPECT_EQ(previous, RoomProc024::FigureDown);
    EXPECT_EQ(RoomProc024::NextFigure(true, 5, 1, previous, repeats), RoomProc024::FigureDown);
    // Three right swipes are not enough to force it, and a wrong swipe never does.
    previous = 0;
    repeats = 0;
    EXPECT_EQ(RoomProc024::NextFigure(true, 3, 1, previous, repeats), 1);
    EXPECT_EQ(RoomProc024::NextFigure(false, 0, 0, previous, repeats), 0);
}

TEST(Room24Swipe, NoFigureShowsMoreThanThreeTimesInARow) {
    // The first figure is on screen already; the same coin every time.
    int previous = 0, repeats = 0;
    std::vector<int> shown = {previous};
    for (int i = 0; i < 9; ++i) shown.push_back(RoomProc024::NextFigure(false, 0, 0, previous, repeats));
    const std::vector<int> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(shown, expected);
    int run = 1;
    for (size_t i = 1; i < shown.size(); ++i) {
        run = shown[i] == shown[i - 1] ? run + 1 : 1;
        EXPECT_LE(run, 3) << "at " << i;
    }
}

TEST(Room24Swipe, AChangeOfFigureStartsTheRepeatCountAgain) {
    int previous = 0, repeats = 0;
    RoomProc024::NextFigure(false, 0, 0, previous, repeats);
    RoomProc024::NextFigure(false, 0, 0, previous, repeats);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(RoomProc024::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(RoomProc024::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(RoomProc024::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(RoomProc024::NextFigure(false, 0, 1, previous, repeats), 0);
}

} // namespace
