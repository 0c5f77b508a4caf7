// How the swiping room reads a stroke and picks the next figure.
#include "rooms/Room024Swipes.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Sectors are numbered clockwise on screen, starting from down; -1 stands for a stroke too short
// to count.
constexpr int kDown = 0, kLeft = 1, kUp = 2, kRight = 3;

// The length is cut to whole points and must then exceed 15: 15.9 becomes 15 and fails, while (12,
// 12) is 16.97 long, becomes 16 and passes.
TEST(Room24Swipe, StrokesOfFifteenPointsOrLessAreNotSwipes) {
    EXPECT_EQ(Room024Swipes::SwipeSector({15, 0}), -1);
    EXPECT_EQ(Room024Swipes::SwipeSector({15.9f, 0}), -1); // the distance is truncated
    EXPECT_EQ(Room024Swipes::SwipeSector({0, -15}), -1);
    EXPECT_EQ(Room024Swipes::SwipeSector({10, 11}), -1); // 14.87
    EXPECT_EQ(Room024Swipes::SwipeSector({16, 0}), kRight);
    EXPECT_EQ(Room024Swipes::SwipeSector({12, 12}), kDown); // 16.97, at 45 degrees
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
    for (const Case& c : cases) EXPECT_EQ(Room024Swipes::SwipeSector(c.d), c.sector) << c.d.x << "," << c.d.y;
}

TEST(Room24Swipe, SectorsByTruncatedAngle) {
    // Angles are truncated to whole degrees first, so 44.9 still counts as 44.
    struct Case {
        double degrees;
        int sector;
    };
    // Truncation goes towards zero, so the two sides of zero differ: 45.5 becomes 45 and is
    // already down, but -45.5 becomes -45 and is still right. Up begins only at -46, and left only
    // beyond -135.
    const Case cases[] = {
        {10, kRight},  {44.5, kRight}, {45.5, kDown}, {134.5, kDown},  {135.5, kLeft},  {-170, kLeft},
        {-135.5, kUp}, {-134.5, kUp},  {-46.5, kUp},  {-45.5, kRight}, {-44.5, kRight}, {-136.5, kLeft},
    };
    for (const Case& c : cases) {
        // Each stroke is 100 points long, far above the minimum, so the angle alone decides the
        // sector.
        const double r = c.degrees * M_PI / 180.0;
        const eng::Vec2 d(static_cast<float>(100 * std::cos(r)), static_cast<float>(100 * std::sin(r)));
        EXPECT_EQ(Room024Swipes::SwipeSector(d), c.sector) << c.degrees;
    }
}

TEST(Room24Swipe, SectorGivesScrollAndExpectedFigure) {
    EXPECT_EQ(Room024Swipes::ScrollDirectionOfSector(kDown), Room024Swipes::ScrollDown);
    EXPECT_EQ(Room024Swipes::ScrollDirectionOfSector(kLeft), Room024Swipes::ScrollLeft);
    EXPECT_EQ(Room024Swipes::ScrollDirectionOfSector(kUp), Room024Swipes::ScrollUp);
    EXPECT_EQ(Room024Swipes::ScrollDirectionOfSector(kRight), Room024Swipes::ScrollRight);
    EXPECT_EQ(Room024Swipes::FigureOfSector(kDown), Room024Swipes::FigureDown);
    EXPECT_EQ(Room024Swipes::FigureOfSector(kLeft), Room024Swipes::FigureLeft);
    EXPECT_EQ(Room024Swipes::FigureOfSector(kUp), Room024Swipes::FigureUp);
    EXPECT_EQ(Room024Swipes::FigureOfSector(kRight), Room024Swipes::FigureRight);
}

// The static NextFigure takes whether the swipe was right, the streak, the coin, and the previous
// figure and repeat count by reference. The caller owns those last two and must pass the same pair
// to each call. From a streak of 4 the coin is ignored, as the call with coin 1 shows.
TEST(Room24Swipe, AfterFourRightSwipesTheFigurePointsDown) {
    int previous = 1, repeats = 0;
    EXPECT_EQ(Room024Swipes::NextFigure(true, 4, 0, previous, repeats), Room024Swipes::FigureDown);
    EXPECT_EQ(previous, Room024Swipes::FigureDown);
    EXPECT_EQ(Room024Swipes::NextFigure(true, 5, 1, previous, repeats), Room024Swipes::FigureDown);
    // Three right swipes are not enough to force it, and a wrong swipe never does.
    previous = 0;
    repeats = 0;
    EXPECT_EQ(Room024Swipes::NextFigure(true, 3, 1, previous, repeats), 1);
    EXPECT_EQ(Room024Swipes::NextFigure(false, 0, 0, previous, repeats), 0);
}

// The figure already on screen counts as the first showing, so repeats of 0 means shown once. Two
// more zeros bring repeats to 2, the next zero is turned into 1, and the zero after that is a
// change again and starts a new run.
TEST(Room24Swipe, NoFigureShowsMoreThanThreeTimesInARow) {
    // The first figure is on screen already; the same coin every time.
    int previous = 0, repeats = 0;
    std::vector<int> shown = {previous};
    for (int i = 0; i < 9; ++i) shown.push_back(Room024Swipes::NextFigure(false, 0, 0, previous, repeats));
    const std::vector<int> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(shown, expected);
    // Measures the longest run directly, so the limit of three is checked apart from the exact
    // sequence above.
    int run = 1;
    for (size_t i = 1; i < shown.size(); ++i) {
        run = shown[i] == shown[i - 1] ? run + 1 : 1;
        EXPECT_LE(run, 3) << "at " << i;
    }
}

TEST(Room24Swipe, AChangeOfFigureStartsTheRepeatCountAgain) {
    int previous = 0, repeats = 0;
    Room024Swipes::NextFigure(false, 0, 0, previous, repeats);
    Room024Swipes::NextFigure(false, 0, 0, previous, repeats);
    EXPECT_EQ(repeats, 2);
    // The change sets repeats to 0, so figure 1 may show twice more before the same coin is
    // overruled and gives 0.
    EXPECT_EQ(Room024Swipes::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(Room024Swipes::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(Room024Swipes::NextFigure(false, 0, 1, previous, repeats), 1);
    EXPECT_EQ(Room024Swipes::NextFigure(false, 0, 1, previous, repeats), 0);
}

} // namespace

namespace {
using S = Room024Swipes;

// Sectors: 0 down, 1 left, 2 up, 3 right; the one that matches each figure.
constexpr int kMatching[4] = {1, 3, 0, 2};

// One swipe against the figure shown; the next figure is drawn with coin 0 unless forced.
bool Swipe(S& s, int& shown, int sector) {
    // Judge has to come first: it updates the streak that NextFigure uses to decide whether the
    // figure is forced down. shown is then replaced, so the next call is judged against the new
    // figure.
    const bool right = s.Judge(shown, sector);
    shown = s.NextFigure(right, 0);
    return right;
}

TEST(Room024Swipes, FiveRightSwipesInARowReachTheDoorAndAWrongOneStartsAgain) {
    S s;
    int shown = S::FigureLeft;
    s.Start(shown);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Swipe(s, shown, kMatching[shown]));
    EXPECT_EQ(s.Streak(), 3);
    // Picks right against the left figure and left against any other, which is wrong whichever
    // figure is showing.
    EXPECT_FALSE(Swipe(s, shown, shown == S::FigureLeft ? 3 : 1)) << "against the figure";
    EXPECT_EQ(s.Streak(), 0) << "a wrong swipe ends the streak";
    for (int i = 0; i < 4; ++i) {
        // Asked before each swipe, so the door is seen to stay out of reach at streaks 0 to 3.
        EXPECT_FALSE(s.IsDoorReached());
        ASSERT_TRUE(Swipe(s, shown, kMatching[shown]));
    }
    EXPECT_EQ(shown, S::FigureDown) << "forced after four right swipes";
    EXPECT_TRUE(s.IsSwipeTaken(S::ScrollDown));
    EXPECT_FALSE(s.IsSwipeTaken(S::ScrollUp));
    EXPECT_FALSE(Swipe(s, shown, 1)) << "sideways while it points down";
    EXPECT_EQ(s.Streak(), 0);
}

TEST(Room024Swipes, TheFifthRightSwipeIsTheDoorsEvenWhenItPointsDown) {
    S s;
    int shown = S::FigureRight;
    s.Start(shown);
    // kMatching is looked up again on each pass because Swipe changes shown; the fourth right
    // swipe forces the figure down.
    for (int i = 0; i < 4; ++i) Swipe(s, shown, kMatching[shown]);
    ASSERT_EQ(shown, S::FigureDown);
    EXPECT_TRUE(Swipe(s, shown, 0));
    EXPECT_TRUE(s.IsDoorReached());
}

TEST(Room024Swipes, UpwardSwipesNeverCountAndDownwardOnesOnlyOnceTheFigurePointsDown) {
    S s;
    s.Start(S::FigureLeft);
    for (int dir : {S::ScrollUp, S::ScrollDown}) EXPECT_FALSE(s.IsSwipeTaken(dir)) << dir;
    for (int dir : {S::ScrollLeft, S::ScrollRight}) EXPECT_TRUE(s.IsSwipeTaken(dir)) << dir;
    // Judge is called without NextFigure, so the streak climbs while the figure stays the same.
    for (int i = 0; i < 3; ++i) s.Judge(S::FigureLeft, 1);
    EXPECT_FALSE(s.IsSwipeTaken(S::ScrollDown)) << "three right swipes are not enough";
    EXPECT_FALSE(s.IsFigureForced(true));
    s.Judge(S::FigureLeft, 1);
    EXPECT_TRUE(s.IsFigureForced(true));
    // Even at a streak of 4, forcing also needs the swipe just made to be right.
    EXPECT_FALSE(s.IsFigureForced(false));
}
} // namespace
