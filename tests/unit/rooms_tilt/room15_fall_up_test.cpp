// Room 15: ten touches break the block; a second upside down in all makes things fall up, and a
// whole block sends the room back to its start.
#include "rooms/Room015FallUp.h"

#include <gtest/gtest.h>

namespace {
using R = Room015FallUp;

TEST(Room015FallUp, TheBlockBreaksOnTheTenthTouchOnly) {
    R r;
    for (int i = 1; i < R::kHitsToBreak; ++i) {
        EXPECT_FALSE(r.HitBlock()) << "touch " << i;
        EXPECT_FALSE(r.IsBroken()) << "touch " << i;
    }
    EXPECT_TRUE(r.HitBlock());
    EXPECT_TRUE(r.IsBroken());
    r.StartOver();
    EXPECT_FALSE(r.IsBroken()) << "a start over mends the count";
}

TEST(Room015FallUp, OnlyUpsideDownTimeCountsAndItAddsUp) {
    const struct {
        double y;
        int tilt;
    } readings[] = {{1, R::kTiltUpsideDown}, {0.51, R::kTiltUpsideDown}, {0.5, R::kTiltBetween},
                    {0, R::kTiltBetween},    {-0.5, R::kTiltBetween},    {-1, R::kTiltUpright}};
    for (const auto& c : readings) EXPECT_EQ(R::TiltOf(c.y), c.tilt) << c.y;

    R r;
    for (int f = 0; f < 600; ++f) {
        ASSERT_FALSE(r.TickTilt(R::kTiltUpright, 0.1f));
        ASSERT_FALSE(r.TickTilt(R::kTiltBetween, 0.1f));
    }
    EXPECT_FALSE(r.TickTilt(R::kTiltUpsideDown, 0.5f));
    EXPECT_FALSE(r.TickTilt(R::kTiltUpright, 5)); // turned back: the half second stays
    EXPECT_FALSE(r.TickTilt(R::kTiltUpsideDown, 0.25f));
    EXPECT_TRUE(r.TickTilt(R::kTiltUpsideDown, 0.25f));
    r.StartOver();
    EXPECT_FALSE(r.TickTilt(R::kTiltUpsideDown, 0.5f)) << "a start over clears the time";
}

TEST(Room015FallUp, AWholeBlockStartsTheRoomOver) {
    EXPECT_EQ(R::AfterFall(true), R::kStartOver);
    EXPECT_EQ(R::AfterFall(false), R::kToTheDoor);
}
} // namespace
