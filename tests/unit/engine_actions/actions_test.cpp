// Action timing at the game's fixed 1/60 s step, end values, composition and the manager's safety when
// callbacks stop actions or remove nodes mid-frame.
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace {

// Runs actions on nodes in steps of a sixtieth of a second and checks on which frame they end,
// what they leave on the node and what happens when a callback stops or destroys something. Most
// tests share a fixture that starts an action in frame 0 and then steps to an absolute frame
// number, so a time of s seconds ends on frame 60 x s. The action manager belongs to the director
// singleton, so it carries over between cases and tests unless cleared. The last test goes through
// the director's own main loop instead.
constexpr float kStep = 1.0f / 60.0f;

// Frame 0 is the frame an action is started in (as from a scheduled function, before the actions
// run); every later frame steps the manager once and drains the pool, as the director does.
class ActionsTest : public ::testing::Test {
protected:
    // The drain gives up the pool's reference to the new node, leaving the fixture's pointer as
    // its owner.
    void SetUp() override {
        node = Node::create();
        AutoreleasePool::drain();
    }
    // The manager outlives the test, so what still runs has to go before the node does, or it
    // would be stepped in the next test.
    void TearDown() override {
        manager().clear();
        AutoreleasePool::drain();
    }

    static ActionManager& manager() { return Director::instance().getActionManager(); }

    // Starts an action on `target` and runs frame 0.
    void start(Action* action, Node* target = nullptr) {
        // Actions already running are kept and are stepped along with the new one. The manager has
        // to hold the action before the drain below, which drops the pool's reference.
        manager().addAction(action, target ? target : node.get(), false);
        frame = 0;
        // This first update only starts the action and uses up none of its time, which is why a
        // 0.5 s move ends on frame 30 and not 29.
        manager().update(kStep);
        AutoreleasePool::drain();
    }
    void stepFrame() {
        // Counted up before the update, so a callback that reads the counter sees the frame it
        // fires in.
        ++frame;
        manager().update(kStep);
        AutoreleasePool::drain();
    }
    // Takes the number of the last frame to run, not a count of frames; it does nothing if that
    // frame has already passed.
    void stepTo(int lastFrame) {
        while (frame < lastFrame) stepFrame();
    }

    RefPtr<Node> node;
    // The last frame run since the latest start; callbacks in the tests record it.
    int frame = 0;
};

// A node whose scale setters are replaced, like a sprite that converts scales for pixel art.
class ScaleRecordingNode : public Node {
public:
    // The caller must take a reference before the next drain, or the node is destroyed with the
    // pool.
    static ScaleRecordingNode* create() { return autoreleased(new ScaleRecordingNode); }
    // Records the call without passing it on to Node, so the log holds exactly what an action
    // asked for, in order.
    void setScaleX(float s) override { calls.push_back("x" + std::to_string(s)); }
    void setScaleY(float s) override { calls.push_back("y" + std::to_string(s)); }
    std::vector<std::string> calls;
};

struct EndFrameCase {
    const char* name;
    // A factory rather than an action: created objects live in the autorelease pool, so each is
    // made just before it is started.
    std::function<Action*()> make;
    int endFrame;
};

// The end frame is the duration times 60, but at least 1, since even an action without length
// needs one step after it is started.
TEST_F(ActionsTest, TimedActionsEndOnTheFrameTheirTimeIsUp) {
    const std::vector<EndFrameCase> cases = {
        {"move 0.5", [] { return MoveTo::create(0.5f, Vec2(10, 0)); }, 30},
        {"move by 1.0", [] { return MoveBy::create(1.0f, Vec2(10, 0)); }, 60},
        {"delay 0.25", [] { return DelayTime::create(0.25f); }, 15},
        {"fade 0.1", [] { return FadeTo::create(0.1f, 0); }, 6},
        {"jump 0.5", [] { return JumpTo::create(0.5f, Vec2(5, 5), 10, 1); }, 30},
        {"rotate one frame", [] { return RotateBy::create(kStep, 90); }, 1},
        {"scale 2.0", [] { return ScaleTo::create(2.0f, 3); }, 120},
        {"ease in 0.5", [] { return EaseIn::create(MoveTo::create(0.5f, Vec2(1, 1)), 2); }, 30},
        {"zero-length move", [] { return MoveTo::create(0, Vec2(1, 1)); }, 1},
        {"lone call", [] { return CallFunc::create([] {}); }, 1},
        {"sequence of instants",
         [] {
             // Instants take no time from each other, so both finish in the same step.
             return Sequence::create({Show::create(), Hide::create()});
         },
         1},
        {"move then delay",
         [] {
             // Durations add up: 30 + 15 frames.
             return Sequence::create({MoveTo::create(0.5f, Vec2(1, 0)), DelayTime::create(0.25f)});
         },
         45},
        {"spawn waits for the longest",
         [] {
             // The move is over on frame 9, but the group lasts until the fade ends on frame 30.
             return Spawn::create({MoveTo::create(0.15f, Vec2(1, 0)), FadeTo::create(0.5f, 0)});
         },
         30},
        {"repeat 3 x 0.1", [] { return Repeat::create(DelayTime::create(0.1f), 3); }, 18},
        {"clear banner bounce",
         [] {
             // 9 frames for the pair, 6 and 6 for the moves and 60 for the delay make 81; the call
             // adds none, as it runs on the delay's last frame.
             return Sequence::create(
                 {Spawn::create({FadeTo::create(0.15f, 255), MoveBy::create(0.15f, Vec2(0, -8))}),
                  MoveBy::create(0.1f, Vec2(0, 4)), MoveBy::create(0.1f, Vec2(0, -4)),
                  DelayTime::create(1.0f), CallFunc::create([] {})});
         },
         81},
    };
    for (const EndFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the action alive after the manager drops it, so isDone can still be asked below.
        RefPtr<Action> action = c.make();
        start(action);
        ASSERT_EQ(node->getNumberOfRunningActions(), 1u) << "started, not yet stepped";
        // For an end frame of 1 this runs no step, and the checks below look at an action that has
        // only been started.
        stepTo(c.endFrame - 1);
        EXPECT_FALSE(action->isDone());
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "frame " << frame;
        stepFrame();
        EXPECT_TRUE(action->isDone());
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "removed on its last frame";
        manager().clear();
    }
}

TEST_F(ActionsTest, EndValuesAreExact) {
    node->setPosition(Vec2(3, 7));
    start(MoveBy::create(0.3f, Vec2(0.1f, 100.3f)));
    stepTo(18);
    // Compared without tolerance: the end must equal start plus delta as one float addition, which
    // a sum of 18 rounded steps could miss.
    EXPECT_EQ(node->getPosition(), Vec2(3, 7) + Vec2(0.1f, 100.3f));

    start(ScaleTo::create(0.5f, 2.0f, 0.25f));
    stepTo(30);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 0.25f);

    // Multiplies the scale left by the action before, on both axes: 2 x 3 = 6 and 0.25 x 3 = 0.75.
    start(ScaleBy::create(0.2f, 3.0f));
    stepTo(12);
    EXPECT_EQ(node->getScaleX(), 6.0f);
    EXPECT_EQ(node->getScaleY(), 0.75f);
}

TEST_F(ActionsTest, FadesEndOnTheirOpacity) {
    struct Case {
        const char* name;
        uint8_t from;
        std::function<Action*()> make;
        uint8_t half, end;
    };
    // The half values are read on frame 15 of 30. Fading out from 128 passes 64, so the fade
    // starts at the node's own opacity and not at 255.
    const std::vector<Case> cases = {
        {"fade in", 0, [] { return FadeIn::create(0.5f); }, 127, 255},
        {"fade out", 255, [] { return FadeOut::create(0.5f); }, 127, 0},
        {"dim to 178", 0, [] { return FadeTo::create(0.5f, 178); }, 89, 178},
        {"fade out from half", 128, [] { return FadeOut::create(0.5f); }, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->setOpacity(c.from);
        start(c.make());
        stepTo(15);
        // Half of 255 is 127.5, so one unit either way allows for rounding; the end value below
        // has to be exact.
        EXPECT_NEAR(node->getOpacity(), c.half, 1);
        stepTo(30);
        EXPECT_EQ(node->getOpacity(), c.end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
    struct Case {
        float from, to, half;
    };
    // The half-way angle shows the direction taken: 350 to 10 climbs 20 degrees through 360, 10 to
    // 350 drops 20 through 0, and 0 to 270 goes back 90 by way of -45.
    for (const Case& c : {Case{350, 10, 360}, Case{10, 350, 0}, Case{0, 270, -45}, Case{90, 0, 45}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        node->setRotation(c.from);
        start(RotateTo::create(0.5f, c.to));
        stepTo(15);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3);
        stepTo(30);
        // The final angle is the one asked for, not the unwrapped sum: 350 to 10 ends at 10, not
        // 370.
        EXPECT_EQ(node->getRotation(), c.to);
    }
}

TEST_F(ActionsTest, EasingBendsProgress) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        int frame;
        float x;
    };
    // With power 2, easing in gives 0.5 x 0.5 = 0.25 half way, and easing out mirrors it at 0.75.
    // In-out does this for each half: a quarter of the time gives 0.5 x 0.5 x 0.5 = 0.125, three
    // quarters gives 0.875.
    const std::vector<Case> cases = {
        {"in, half way", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 30, 25},
        {"out, half way", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 30, 75},
        {"in-out, a quarter", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 15, 12.5f},
        {"in-out, three quarters", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 45, 87.5f},
        {"in cubed, end", [](ActionInterval* a) { return EaseIn::create(a, 3); }, 60, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 0 with a target of 100 makes x the eased progress in percent.
        node->setPosition(Vec2(0, 0));
        start(c.wrap(MoveTo::create(1.0f, Vec2(100, 0))));
        stepTo(c.frame);
        EXPECT_NEAR(node->getPositionX(), c.x, 0.05f);
    }
}

TEST_F(ActionsTest, JumpPeaksHalfWayAndLandsOnTheEndPoint) {
    node->setPosition(Vec2(0, 0));
    start(JumpTo::create(0.5f, Vec2(100, 32), 36, 1));
    // The arc rides on the straight line to the end point: its lift peaks at the height, half way.
    float highestLift = 0;
    int peakFrame = -1;
    while (frame < 30) {
        stepFrame();
        // Takes away the straight line's share of the climb, 32 points over 30 frames, to leave
        // the arc alone.
        const float lift = node->getPositionY() - 32.0f * static_cast<float>(frame) / 30.0f;
        // Only a strictly higher lift counts, so the first frame of the peak is kept.
        if (lift > highestLift) highestLift = lift, peakFrame = frame;
    }
    EXPECT_NEAR(highestLift, 36, 1e-3);
    EXPECT_EQ(peakFrame, 15);
    EXPECT_EQ(node->getPosition(), Vec2(100, 32));

    // Two hops by a delta: back on the straight line between them.
    node->setPosition(Vec2(10, 10));
    // Each hop takes 30 frames: the first peaks on frame 15 at 10 + 20 = 30 and lands on frame 30,
    // half way along at x = 40.
    start(JumpBy::create(1.0f, Vec2(60, 0), 20, 2));
    stepTo(15);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-3);
    stepTo(30);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    EXPECT_NEAR(node->getPositionX(), 40, 1e-3);
    stepTo(60);
    EXPECT_EQ(node->getPosition(), Vec2(70, 10));
}

TEST_F(ActionsTest, CallBehindMoveAndDelayFiresOnFrame45) {
    int firedOn = -1;
    start(Sequence::create({MoveTo::create(0.5f, Vec2(50, 0)), DelayTime::create(0.25f),
                            CallFunc::create([&] { firedOn = frame; })}));
    // Goes on past the expected frame: a second call would overwrite the recorded number.
    stepTo(60);
    EXPECT_EQ(firedOn, 45);
}

TEST_F(ActionsTest, InstantsBehindATimedActionRunOnItsLastFrame) {
    std::vector<std::string> log;
    node->setVisible(false);
    start(Sequence::create(
        {DelayTime::create(0.1f), Show::create(), Place::create(Vec2(9, 9)),
         CallFuncN::create([&](Node* n) { log.push_back(n == node.get() ? "node" : "other"); }),
         MoveBy::create(0.1f, Vec2(6, 0))}));
    stepTo(5);
    EXPECT_FALSE(node->isVisible());
    stepFrame(); // frame 6: the delay ends, the instants run, the move starts with no time left over
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(9, 9));
    EXPECT_EQ(log, std::vector<std::string>{"node"});
    stepTo(12);
    // The last move adds 6 to the 9 set by Place, so it measures from where the node stands when
    // its turn comes, not from where it was when the sequence was started.
    EXPECT_EQ(node->getPosition(), Vec2(15, 9));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    std::vector<int> calls;
    start(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { calls.push_back(frame); })}), 3));
    // Runs well past frame 18 to show that no fourth round follows.
    stepTo(40);
    EXPECT_EQ(calls, (std::vector<int>{6, 12, 18}));

    int instants = 0;
    start(Repeat::create(CallFunc::create([&] { ++instants; }), 4));
    stepFrame();
    // Rounds without length all run in one step, so four calls need a single frame.
    EXPECT_EQ(instants, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Carried time: a 0.1 s move repeated twice by 1 ends exactly 2 along on frame 12.
    node->setPosition(Vec2(0, 0));
    start(Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 2));
    stepTo(12);
    EXPECT_NEAR(node->getPositionX(), 2, 1e-5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverNeverEnds) {
    int calls = 0;
    start(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    stepTo(600);
    // 600 frames hold 100 rounds of 6 frames; time lost at each restart would lower the count.
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // A round that takes no time runs once per frame instead of spinning.
    manager().clear();
    int instant = 0;
    start(RepeatForever::create(Sequence::create({CallFunc::create([&] { ++instant; })})));
    stepTo(3);
    EXPECT_EQ(instant, 3);
}

TEST_F(ActionsTest, NodeRemovingItselfMidSequenceIsSafe) {
    // The parent holds the only reference, so removal destroys the node inside the step.
    RefPtr<Node> parent = Node::create();
    // A plain pointer on purpose: it holds no reference, so it must not be used once the parent
    // has let go.
    Node* child = Node::create();
    parent->addChild(child);
    AutoreleasePool::drain();
    bool after = false;
    manager().addAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { child->removeFromParent(); }),
                          CallFunc::create([&] { after = true; }), MoveBy::create(1, Vec2(1, 1))}),
        child, false);
    // A second action on the same child, later in the order: after the removal it must not be
    // stepped on a destroyed node.
    manager().addAction(MoveBy::create(1, Vec2(1, 1)), child, false);
    manager().update(kStep);
    // Ten steps reach past frame 6, where the delay ends and the child goes, so the calls behind
    // it would have had time to run.
    for (int i = 0; i < 10; ++i) manager().update(kStep), AutoreleasePool::drain();
    EXPECT_FALSE(after);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // RemoveSelf does the same from inside the sequence.
    Node* other = Node::create();
    parent->addChild(other);
    AutoreleasePool::drain();
    manager().addAction(Sequence::create({RemoveSelf::create(), CallFunc::create([&] { after = true; })}),
                        other, false);
    for (int i = 0; i < 3; ++i) manager().update(kStep), AutoreleasePool::drain();
    EXPECT_FALSE(after);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// The order of adding matters here: the sequence that stops everything comes first, the move
// second and the long delay last.
TEST_F(ActionsTest, StopAllActionsFromACallbackStopsEveryActionOfTheNode) {
    bool after = false;
    int restartedOn = -1;
    node->setPosition(Vec2(0, 0));
    manager().addAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                              // This also stops the sequence whose callback is
                                              // running, so the call behind it must not fire.
                                              node->stopAllActions();
                                              // Added after the stop, so it survives it; it waits
                                              // for the next frame even though an update is under
                                              // way.
                                              manager().addAction(
                                                  CallFunc::create([&] { restartedOn = frame; }), node,
                                                  false);
                                          }),
                                          CallFunc::create([&] { after = true; })}),
                        node, false);
    // Later in start order: removed inside the same update, before its turn comes.
    manager().addAction(MoveBy::create(1.0f, Vec2(60, 0)), node, false);
    start(DelayTime::create(10)); // a third, so frame 0 runs through the helper
    // Stops one frame short of the callback on frame 6, to record where the move had brought the
    // node.
    stepTo(5);
    const Vec2 before = node->getPosition();
    stepFrame();
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getPosition(), before) << "the move was not stepped after the stop";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "only the action started by the callback";
    stepFrame();
    EXPECT_EQ(restartedOn, 7) << "an action started during a step begins on the next frame";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ANodeDestroyedByAnotherNodesCallbackIsNeverSteppedAgain) {
    // After the drain this pointer is the node's only owner, so setting it to null destroys the
    // node at once.
    RefPtr<Node> doomed = Node::create();
    AutoreleasePool::drain();
    manager().addAction(CallFunc::create([&] { doomed = nullptr; }), node, false);
    // Added after the call, so in the frame where the node dies its turn would come later in the
    // same update.
    manager().addAction(MoveBy::create(1.0f, Vec2(1, 0)), doomed, false);
    start(DelayTime::create(1));
    stepFrame(); // the call destroys the node before its move's turn; ASan catches a step on it
    EXPECT_EQ(doomed.get(), nullptr);
    // What is left is the one-second delay; the call has finished and the move went with its node.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// The data has one owner at a time: the action until the call, then whoever receives it. Discard
// is only for data that was not handed over.
TEST_F(ActionsTest, CallWithDataHandsItOverOrDiscardsIt) {
    int* received = nullptr;
    int discarded = 0;
    auto discard = [&](void* d) {
        ++discarded;
        delete static_cast<int*>(d);
    };
    start(Sequence::create({DelayTime::create(0.1f), CallFuncND::create(
                                                         [&](Node* n, void* d) {
                                                             EXPECT_EQ(n, node.get());
                                                             received = static_cast<int*>(d);
                                                         },
                                                         new int(7), discard)}));
    stepTo(6);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(*received, 7);
    // The callback took the data over, so freeing it is the test's job; a discard as well would
    // free it twice.
    delete received;
    EXPECT_EQ(discarded, 0);

    // Stopped before the call: the data goes to discard when the action dies.
    start(Sequence::create(
        {DelayTime::create(0.1f), CallFuncND::create([](Node*, void*) { FAIL(); }, new int(8), discard)}));
    // Three frames into a delay of six, so the call has not been made.
    stepTo(3);
    node->stopAllActions();
    // Drops references the pool may still hold, so that the action is gone, and its data
    // discarded, before the check.
    AutoreleasePool::drain();
    EXPECT_EQ(discarded, 1);
}

TEST_F(ActionsTest, PausedTargetsWaitWhereTheyAre) {
    node->setPosition(Vec2(0, 0));
    start(MoveTo::create(0.5f, Vec2(30, 0)));
    stepTo(10);
    manager().pauseTarget(node);
    // The move covers 1 point a frame. It stands still at 10 for these 30 frames, and the 20 steps
    // left then put its end on frame 60.
    stepTo(40);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    manager().resumeTarget(node);
    stepTo(59);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stepFrame();
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, TagsFindAndStopOneAction) {
    // The plain pointer stays valid while the manager runs the action; after the stop it is not
    // used again.
    Action* tagged = MoveBy::create(1, Vec2(1, 0));
    tagged->setTag(5);
    start(tagged);
    manager().addAction(DelayTime::create(1), node, false);
    EXPECT_EQ(node->getActionByTag(5), tagged);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, SettersGoThroughTheNodesOverrides) {
    RefPtr<ScaleRecordingNode> sprite = ScaleRecordingNode::create();
    AutoreleasePool::drain();
    // One step long, so the end scale is written once; the exact comparison below also shows that
    // starting the action writes nothing.
    start(ScaleTo::create(kStep, 2.0f, 3.0f), sprite);
    stepFrame();
    EXPECT_EQ(sprite->calls,
              (std::vector<std::string>{"x" + std::to_string(2.0f), "y" + std::to_string(3.0f)}));
}

// The player's queue starts its next action on the first frame its sprite has none running: each
// action costs its time plus one frame.
TEST_F(ActionsTest, QueueWaitingForNoRunningActionsTakesOneFrameMorePerAction) {
    std::deque<float> queue = {0.5f, 1.0f, 0.25f, 0.5f};
    std::vector<int> startedOn;
    int endedOn = -1;
    // The limit of 400 frames ends the loop if the queue gets stuck; endedOn then stays at -1 and
    // the check fails.
    for (int f = 0; f < 400 && endedOn < 0; ++f) {
        // The scheduled tick, then the actions, as in one frame of the director.
        if (node->getNumberOfRunningActions() == 0) {
            if (queue.empty()) {
                endedOn = f;
            } else {
                manager().addAction(DelayTime::create(queue.front()), node, false);
                queue.pop_front();
                startedOn.push_back(f);
            }
        }
        // In a frame that has just added an action this update only starts it, as frame 0 does in
        // the fixture.
        manager().update(kStep);
        AutoreleasePool::drain();
    }
    // The delays last 30, 60, 15 and 30 frames. Each next start is one frame after the end: 0 + 31
    // = 31, 31 + 61 = 92, 92 + 16 = 108, and the queue is found empty at 108 + 31 = 139.
    EXPECT_EQ(startedOn, (std::vector<int>{0, 31, 92, 108}));
    EXPECT_EQ(endedOn, 139);
}

// How long the coming steps change nothing, after `frames` frames: a delay's time left, through the
// compositions that wrap it; anything that moves, fades or calls is quiet for no time at all.
TEST_F(ActionsTest, QuietTimeIsTheTimeLeftOfTheDelayRunningNow) {
    const auto move = [] { return MoveTo::create(0.2f, Vec2(4, 0)); };
    const auto delay = [](float s) { return DelayTime::create(s); };
    // The title's arrows: a pause, out, back, for ever (1.2 s a round).
    const auto nudge = [=] {
        // One round is 30 frames of pause, 12 out and 30 back, 72 in all; frame 72 + 5 is
        // therefore 5 frames into the second pause, with 25 left.
        return RepeatForever::create(
            Sequence::create({delay(0.5f), move(), MoveTo::create(0.5f, Vec2(0, 0))}));
    };
    struct Case {
        const char* what;
        std::function<Action*()> make;
        int frames;
        float quietFrames; // expected quiet time, in frames
    };
    const Case cases[] = {
        {"a move", move, 3, 0},
        {"a delay, not yet stepped", [=] { return delay(0.5f); }, 0, 30},
        {"a delay, a third run", [=] { return delay(0.5f); }, 10, 20},
        {"a sequence before its first step",
         [=] {
             // Until its first step the sequence has not entered the delay, so it reports no quiet
             // time, unlike a bare delay.
             return Sequence::create({delay(0.5f), move()});
         },
         0, 0},
        {"a sequence in its delay",
         [=] {
             return Sequence::create({delay(0.5f), move()});
         },
         10, 20},
        {"a sequence past its delay, moving",
         [=] {
             return Sequence::create({delay(0.5f), move()});
         },
         31, 0},
        {"a call behind a delay",
         [=] {
             return Sequence::create({delay(0.5f), CallFunc::create([] {})});
         },
         29, 1},
        {"the arrows in their pause", nudge, 10, 20},
        {"the arrows moving", nudge, 35, 0},
        {"the arrows in their next pause", nudge, 72 + 5, 25},
        {"two delays side by side",
         [=] {
             // The shorter delay decides: 30 - 6 = 24 frames, against 54 for the other.
             return Spawn::create({delay(1), delay(0.5f)});
         },
         6, 24},
        {"a delay beside a move",
         [=] {
             return Spawn::create({delay(1), move()});
         },
         6, 0},
        {"a delay beside one that ended",
         [=] {
             // The short delay ended on frame 15 and no longer counts, which leaves 60 - 30 = 30.
             return Spawn::create({delay(1), delay(0.25f)});
         },
         30, 30},
        {"a repeated delay in its second round", [=] { return Repeat::create(delay(0.25f), 2); }, 20, 10},
        {"an eased delay (easing always counts as moving)", [=] { return EaseIn::create(delay(1), 2); }, 6,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case may still be running, endless ones included, so it is removed before the
        // next starts.
        manager().clear();
        Action* action = c.make();
        start(action);
        stepTo(c.frames);
        // Divided by the step to compare in frames; the tolerance absorbs float error from adding
        // up steps.
        EXPECT_NEAR(action->quietTime() / kStep, c.quietFrames, 0.01);
    }
}

TEST_F(ActionsTest, TheManagersQuietTimeIsTheLeastOfTheRunningActions) {
    // With no action to wait for, the answer is a very large time rather than 0, which would mean
    // that something is moving now.
    EXPECT_GT(manager().quietTime(), 1e6f) << "nothing runs";
    RefPtr<Node> other = Node::create();
    start(DelayTime::create(1));
    manager().addAction(DelayTime::create(0.5f), other.get(), false);
    EXPECT_NEAR(manager().quietTime(), 0.5f, 1e-4f);
    // A paused node waits; its actions do not hold the host awake.
    manager().addAction(MoveTo::create(1, Vec2(1, 1)), other.get(), false);
    EXPECT_EQ(manager().quietTime(), 0.0f);
    manager().pauseTarget(other.get());
    // Pausing hides both actions of the other node, leaving the one-second delay, which has been
    // started but not stepped.
    EXPECT_NEAR(manager().quietTime(), 1.0f, 1e-4f);
}

// Through the director: a scheduled function starts a move on a node of the running scene in frame 0;
// the node has no running action after frame 30, and the move was applied in full.
TEST(ActionsInTheDirector, MoveStartedFromAScheduledFunctionEndsOnFrame30) {
    Director& director = Director::instance();
    // The director is shared by the whole program, so scenes and actions of earlier tests are
    // cleared first.
    director.reset();
    RefPtr<Scene> scene = Scene::create();
    director.runWithScene(scene);
    director.mainLoop(kStep, false); // the scene enters
    RefPtr<Node> sprite = Node::create();
    scene->addChild(sprite);
    int frame = 0;
    sprite->schedule(
        [&](float) {
            // The function is called again on later frames; the check on the counter lets it start
            // the move only once.
            if (frame == 0) sprite->runAction(MoveTo::create(0.5f, Vec2(30, 0)));
        },
        "start");
    int endedAfter = -1;
    for (; frame < 40 && endedAfter < 0; ++frame) {
        // Scheduled functions must run before the count below is taken: if the move were not
        // started within frame 0, the loop would stop there with endedAfter at 0.
        director.mainLoop(kStep, false);
        if (sprite->getNumberOfRunningActions() == 0) endedAfter = frame;
    }
    EXPECT_EQ(endedAfter, 30);
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 0));
    director.reset();
}

} // namespace
} // namespace eng
