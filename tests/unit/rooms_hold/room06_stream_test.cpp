// Room 6's stream: a finger held on its top for 3 s shuts it off; let go early, the hold time runs back
// down and the stream runs again; the way out needs the pool drained and the door open.
#include "rooms/Room006Stream.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using S = Room006Stream;

const eng::Vec2 kTop(128, 176); // the middle of the stream's top
const eng::Vec2 kOff(128, 220); // below it

struct Step {
    enum What { kBegin, kMove, kUp, kRun } what;
    eng::Vec2 at;  // for kBegin and kMove
    float seconds; // for kRun, in quarter-second ticks
};

// Plays the steps; returns the state after them and whether the stream was shut off on the way.
struct Outcome {
    S::Water water;
    bool shutOff;
};

Outcome Play(S& s, const std::vector<Step>& steps) {
    bool shutOff = false;
    for (const Step& step : steps) {
        switch (step.what) {
        case Step::kBegin:
            s.TouchBegan(step.at);
            break;
        case Step::kMove:
            s.TouchMoved(step.at);
            break;
        case Step::kUp:
            s.LetGo();
            break;
        case Step::kRun:
            for (float t = 0; t < step.seconds; t += 0.25f) shutOff |= s.Tick(0.25f) == S::kShutOff;
            break;
        }
    }
    return {s.GetWater(), shutOff};
}

Step Begin(eng::Vec2 at) {
    return {Step::kBegin, at, 0};
}
Step Move(eng::Vec2 at) {
    return {Step::kMove, at, 0};
}
Step Up() {
    return {Step::kUp, {}, 0};
}
Step RunFor(float s) {
    return {Step::kRun, {}, s};
}

TEST(Room06Stream, OnlyThreeSecondsHeldOnTheTopShutItOff) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        S::Water water;
        bool shutOff;
    } cases[] = {
        {"held 3 s", {Begin(kTop), RunFor(3)}, S::kStopped, true},
        {"held 2.75 s", {Begin(kTop), RunFor(2.75f)}, S::kHeld, false},
        {"touched below the top", {Begin(kOff), RunFor(5)}, S::kRunning, false},
        {"the area's corners count", {Begin({96, 144}), RunFor(3)}, S::kStopped, true},
        {"just outside its right edge", {Begin({160.5f, 176}), RunFor(3)}, S::kRunning, false},
        {"let go at 2 s: runs back to 0 in 2 s",
         {Begin(kTop), RunFor(2), Up(), RunFor(2.25f)},
         S::kRunning,
         false},
        {"let go at 2 s, 1.5 s later still held back",
         {Begin(kTop), RunFor(2), Up(), RunFor(1.5f)},
         S::kHeld,
         false},
        {"slid off the top", {Begin(kTop), RunFor(1), Move(kOff), RunFor(5)}, S::kRunning, false},
        {"moved within the top", {Begin(kTop), Move({100, 150}), RunFor(3)}, S::kStopped, true},
        // The hold time left over counts: 2 s held, 0.5 s back, 1.5 s more.
        {"held again before it ran out",
         {Begin(kTop), RunFor(2), Up(), RunFor(0.5f), Begin(kTop), RunFor(1.5f)},
         S::kStopped,
         true},
        {"held again after it ran out",
         {Begin(kTop), RunFor(1), Up(), RunFor(1.25f), Begin(kTop), RunFor(1.5f)},
         S::kHeld,
         false},
    };
    for (const auto& c : cases) {
        S s;
        const Outcome o = Play(s, c.steps);
        EXPECT_EQ(o.water, c.water) << c.name;
        EXPECT_EQ(o.shutOff, c.shutOff) << c.name;
    }
}

TEST(Room06Stream, NarrowsFromTheFirstSecondOn) {
    S s;
    Play(s, {Begin(kTop), RunFor(0.75f)});
    EXPECT_FALSE(s.IsNarrowing());
    Play(s, {RunFor(0.25f)});
    ASSERT_TRUE(s.IsNarrowing());
    EXPECT_FLOAT_EQ(s.Narrowing(), 0);
    Play(s, {RunFor(1)});
    EXPECT_FLOAT_EQ(s.Narrowing(), 0.5f);
    Play(s, {Up(), RunFor(0.5f)});
    EXPECT_FLOAT_EQ(s.Narrowing(), 0.25f) << "widens again as the hold time runs back";
    Play(s, {RunFor(1)});
    EXPECT_FALSE(s.IsNarrowing());
}

TEST(Room06Stream, OnceShutOffItStaysOffAndTheWayOutWaitsForThePoolAndTheDoor) {
    S s;
    ASSERT_TRUE(Play(s, {Begin(kTop), RunFor(3)}).shutOff);
    EXPECT_FALSE(s.IsFlowing());
    EXPECT_EQ(Play(s, {Up(), Begin(kTop), RunFor(5)}).water, S::kStopped) << "no second hold";
    EXPECT_FALSE(s.IsWayOut(true)) << "the pool is still full";
    s.StartDraining();
    EXPECT_FALSE(s.IsWayOut(true)) << "the pool is draining";
    s.Drained();
    EXPECT_FALSE(s.IsWayOut(false)) << "the door is shut";
    EXPECT_TRUE(s.IsWayOut(true));

    S running;
    EXPECT_FALSE(running.IsWayOut(true));
}
} // namespace
