#include "EngineFixture.h"

#include "engine/action/Action.h"
#include "engine/core/TaskQueue.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transition.h"

#include <memory>

using namespace eng;

namespace {

using Points = std::vector<std::pair<int, Vec2>>;

// Records the finger ids of every phase it is handed.
class TouchProbe : public Layer {
public:
    // The layer comes back autoreleased, so the caller must add it to a parent or store it in a
    // RefPtr before the next frame drains the pool.
    static TouchProbe* create(bool multi) {
        auto* layer = new TouchProbe;
        layer->init();
        layer->setTouchEnabled(true);
        layer->setMultiTouchEnabled(multi);
        return autoreleased(layer);
    }
    void onTouchesBegan(const TouchSet& t) override { record("began", t); }
    void onTouchesMoved(const TouchSet& t) override { record("moved", t); }
    void onTouchesEnded(const TouchSet& t) override { record("ended", t); }
    void onTouchesCancelled(const TouchSet& t) override { record("cancelled", t); }
    void onBackKey() override { log.push_back("back"); }

    std::vector<std::string> log;
    std::function<void()> onBegan;

private:
    // One call gives one line, with the ids in the order of the set: fingers 7 and 8 moving
    // together give "moved 7 8", not two entries.
    void record(const char* phase, const TouchSet& touches) {
        std::string line = phase;
        for (const Touch* t : touches) line += " " + std::to_string(t->getId());
        log.push_back(line);
        // The entry is already in the log when the hook runs, so a hook that removes layers can't
        // lose it. rfind with position 0 tests for the prefix only.
        if (onBegan && line.rfind("began", 0) == 0) onBegan();
    }
};

} // namespace

using CoreDirectorTest = EngineTest;

TEST_F(CoreDirectorTest, SceneChangesTakeEffectNextFrameInLifecycleOrder) {
    Director& director = Director::instance();
    director.runWithScene(JournalScene::create("A", &journal));
    EXPECT_EQ(director.getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A+"}));

    // The raw pointer can still be compared after the frame has drained the pool, because the
    // scene is on the director's stack by then.
    Scene* b = JournalScene::create("B", &journal);
    director.pushScene(b);
    EXPECT_EQ(director.getEnteringScene(), b);
    EXPECT_NE(director.getRunningScene(), b);
    frame();
    EXPECT_EQ(director.getRunningScene(), b);
    EXPECT_EQ(director.sceneStackSize(), 2u);

    // Replace swaps only the top, so the stack goes from A, B to A, C. The pop then leaves A
    // alone, which gives the size of 1 below.
    director.replaceScene(JournalScene::create("C", &journal));
    frame();
    director.popScene();
    frame();
    EXPECT_EQ(director.sceneStackSize(), 1u);
    // Push keeps A without clean-up; replace and pop clean the scene they leave, which then dies.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A+", "A-", "B+", "B-", "Bc", "C+", "B~", "C-", "Cc", "A+", "C~"}));
    // A is the last scene, so popping it ends the director at once, with no frame in between.
    director.popScene();
    EXPECT_TRUE(director.isEnded());
}

TEST_F(CoreDirectorTest, PushedOverSceneResumesItsWorkOnPop) {
    Director& director = Director::instance();
    Scene* a = Scene::create();
    director.runWithScene(a);
    frame();
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    frame();
    director.pushScene(Scene::create());
    frames(3);
    EXPECT_EQ(ticks, 2); // one last update in the frame of the switch, then paused
    // The first of the two frames updates while A is still paused and then makes the switch. Only
    // the second one ticks A, so the count goes from 2 to 3.
    director.popScene();
    frames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(CoreDirectorTest, SingleTouchLayersFollowOnlyTheFirstFinger) {
    Director& director = Director::instance();
    Scene* scene = Scene::create();
    TouchProbe* single = TouchProbe::create(false);
    TouchProbe* multi = TouchProbe::create(true);
    scene->addChild(single);
    scene->addChild(multi);
    director.runWithScene(scene);
    frame();

    director.handleTouchesBegin(Points{{7, {10, 10}}});
    director.handleTouchesBegin(Points{{8, {50, 50}}});
    // One call carries both fingers. The multi-touch layer gets them as one set, the single-touch
    // layer gets finger 7 alone.
    director.handleTouchesMove(Points{{7, {11, 11}}, {8, {51, 51}}});
    EXPECT_EQ(director.liveTouchCount(), 2u);
    director.handleTouchesEnd(Points{{7, {11, 11}}});
    // Finger 8 went down while 7 was down: it never becomes the single-touch finger.
    director.handleTouchesMove(Points{{8, {52, 52}}});
    // A cancel takes the finger off the live list just as an end does. The single-touch layer
    // hears nothing, as finger 8 was not its finger.
    director.handleTouchesCancel(Points{{8, {52, 52}}});
    director.handleTouchesMove(Points{{9, {1, 1}}}); // unknown finger: ignored
    // With no finger left down, the single-touch layer is free to take a new one. Of two that land
    // in the same call it takes the first, 9, and it is not told when 10 ends.
    director.handleTouchesBegin(Points{{9, {60, 60}}, {10, {70, 70}}});
    director.handleTouchesEnd(Points{{9, {60, 60}}, {10, {70, 70}}});
    EXPECT_EQ(director.liveTouchCount(), 0u);

    EXPECT_EQ(single->log, (std::vector<std::string>{"began 7", "moved 7", "ended 7", "began 9", "ended 9"}));
    EXPECT_EQ(multi->log, (std::vector<std::string>{"began 7", "began 8", "moved 7 8", "ended 7", "moved 8",
                                                    "cancelled 8", "began 9 10", "ended 9 10"}));
}

TEST_F(CoreDirectorTest, TouchesGoTopmostFirstAndSurviveAHandlerRemovingLayers) {
    Director& director = Director::instance();
    Scene* scene = Scene::create();
    // Kept here to read their logs after the scene lets them go.
    RefPtr<TouchProbe> bottom = TouchProbe::create(true);
    RefPtr<TouchProbe> top = TouchProbe::create(true);
    RefPtr<TouchProbe> hidden = TouchProbe::create(true);
    RefPtr<TouchProbe> nested = TouchProbe::create(true);
    // The z-orders set who is served first, not the order of adding. By z alone hidden (9) would
    // come before top (5) and bottom (1), but an invisible layer is passed over.
    scene->addChild(top, 5);
    scene->addChild(bottom, 1);
    scene->addChild(hidden, 9);
    hidden->setVisible(false);
    // nested is only a grandchild of the scene. Removing bottom must cut it off from the touch as
    // well.
    bottom->addChild(nested);
    bottom->setKeypadEnabled(true);
    director.runWithScene(scene);
    frame();

    std::vector<std::string> order;
    top->onBegan = [&] {
        order.push_back("top");
        scene->removeAllChildren(); // the layers still to be served leave the scene
    };
    nested->onBegan = [&] { order.push_back("nested"); };
    director.handleTouchesBegin(Points{{1, {5, 5}}});
    EXPECT_EQ(order, (std::vector<std::string>{"top"}));
    EXPECT_TRUE(hidden->log.empty());
    // bottom still has its keypad flag but is no longer in the scene, so the key must not reach
    // it. Its empty log also shows that it missed the touch.
    director.handleBackKey();
    EXPECT_TRUE(bottom->log.empty());
    frame();
}

TEST_F(CoreDirectorTest, FadeHandsOverToTheIncomingSceneWhenItEnds) {
    Director& director = Director::instance();
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(renderer);
    // The director is handed a plain pointer while the unique_ptr keeps ownership, so the pointer
    // has to be cleared before this test returns.
    director.setRenderer(renderer.get());
    Scene* out = JournalScene::create("out", &journal);
    LayerColor* green = LayerColor::create({0, 200, 0, 255});
    out->addChild(green);
    director.runWithScene(out);
    frame();
    int outTicks = 0;
    out->schedule([&](float) { ++outTicks; }, "tick");

    Scene* in = JournalScene::create("in", &journal);
    int inTicks = 0;
    in->schedule([&](float) { ++inTicks; }, "tick");
    in->addChild(LayerColor::create({0, 0, 200, 255}));
    // The fade is itself the scene that runs meanwhile. getEnteringScene looks through it and
    // names the scene it leads to.
    director.replaceScene(TransitionFade::create(0.5f, in, {255, 255, 255}));
    EXPECT_EQ(director.getEnteringScene(), in);

    auto drawnFrames = [&](int n) {
        for (int i = 0; i < n; ++i) director.mainLoop(1.0f / 60, true);
    };
    // Reads the middle of a 320x480 image with four bytes per pixel, row after row: pixel 240 *
    // 320 + 160 = 76960, so byte 307840. The fourth byte is left out.
    auto centre = [&] {
        const std::vector<uint8_t> pixels = renderer->readPixels();
        const size_t at = (size_t(240) * 320 + 160) * 4;
        return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    drawnFrames(8); // a quarter in: the outgoing scene under a half-white veil
    EXPECT_EQ(director.getEnteringScene(), in);
    EXPECT_NE(director.getRunningScene(), in);
    EXPECT_FALSE(in->isRunning());
    EXPECT_EQ(inTicks, 0);
    EXPECT_EQ(outTicks, 1); // its last update, in the frame the fade took over
    std::vector<int> quarter = centre();
    // Half white over (0, 200, 0) gives about 127 in red and blue and 227 in green. The range of
    // 100 to 160 leaves room for the veil being a frame or so off the exact quarter.
    EXPECT_GT(quarter[0], 100);
    EXPECT_LT(quarter[0], 160);
    EXPECT_GT(quarter[1], quarter[0]);
    EXPECT_EQ(quarter[2], quarter[0]);

    drawnFrames(15); // three quarters: the incoming scene shows through
    // Red and green now come from the veil alone and must match, while blue has the incoming
    // layer's share on top.
    std::vector<int> threeQuarters = centre();
    EXPECT_GT(threeQuarters[2], threeQuarters[0]);
    EXPECT_EQ(threeQuarters[1], threeQuarters[0]);

    // That makes 33 frames, or 0.55 s, which is past the 0.5 s fade with a few frames over for the
    // incoming scene to tick.
    drawnFrames(10);
    EXPECT_EQ(director.getRunningScene(), in);
    EXPECT_TRUE(in->isRunning());
    EXPECT_GT(inTicks, 0);
    EXPECT_EQ(outTicks, 1);
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 200}));
    EXPECT_EQ(journal, (std::vector<std::string>{"out+", "out-", "outc", "in+", "out~"}));
    EXPECT_EQ(director.sceneStackSize(), 1u);
    director.setRenderer(nullptr);
}

// What keeps a host's frames running: a scene change, a task, a finger down, a function that animates or
// an action that changes its node; functions that poll do not, and a delay only for its time left.
TEST_F(CoreDirectorTest, QuietTimeSaysWhatKeepsFramesRunning) {
    Director& director = Director::instance();
    TouchProbe* layer = TouchProbe::create(true);
    Scene* scene = Scene::create();
    scene->addChild(layer);
    director.runWithScene(scene);
    EXPECT_EQ(director.quietTime(), 0) << "a scene waits to enter";
    frame();
    EXPECT_GT(director.quietTime(), 1e6) << "nothing runs";

    layer->schedule([](float) {}, "poll");
    EXPECT_GT(director.quietTime(), 1e6) << "a function that polls";
    layer->schedule([](float) {}, "fade", Scheduler::Pace::Animates);
    EXPECT_EQ(director.quietTime(), 0) << "a function that animates";
    layer->unschedule("fade");

    layer->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(1, Vec2(1, 1))}));
    frames(2); // the sequence starts its delay on its first step
    EXPECT_NEAR(director.quietTime(), 0.5 - 1.0 / 60, 1e-4) << "a delay";

    PostToMainThread([] {});
    EXPECT_EQ(director.quietTime(), 0) << "a task";
    frame();
    EXPECT_GT(director.quietTime(), 0);

    director.handleTouchesBegin({{0, Vec2(10, 10)}});
    EXPECT_EQ(director.quietTime(), 0) << "a finger down";
    director.handleTouchesEnd({{0, Vec2(10, 10)}});
    EXPECT_GT(director.quietTime(), 0);

    frames(30);
    EXPECT_EQ(director.quietTime(), 0) << "the move";
}

TEST_F(CoreDirectorTest, StoppedAnimationRunsNothing) {
    Director& director = Director::instance();
    director.runWithScene(Scene::create());
    frame();
    int ticks = 0, tasks = 0;
    director.getRunningScene()->schedule([&](float) { ++ticks; }, "tick");
    PostToMainThread([&] { ++tasks; });
    director.stopAnimation();
    const unsigned long before = director.frameCount();
    frames(3);
    EXPECT_EQ(director.frameCount(), before);
    // Both counters only go up, so a sum of 0 means that neither the function nor the task ran.
    EXPECT_EQ(ticks + tasks, 0);
    // The posted task was kept, not dropped, and runs now. The three stopped frames are not made
    // up for, so the function ticks once.
    director.startAnimation();
    frame();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(tasks, 1);
}

// Real-time hosts: a fake clock read at the host's callback rate.
class CoreFrameClockTest : public EngineTest {
protected:
    // Seconds of game time the scene's scheduled function saw over `seconds` of callbacks at `hz`.
    double gameSecondsAt(double hz, double seconds) {
        Director& director = Director::instance();
        // Adding 0.5 rounds to the nearest whole count. The loop includes both ends, so 60 Hz over
        // 10 s makes 601 readings, from start_ to start_ + 10.
        const int callbacks = int(hz * seconds + 0.5);
        for (int i = 0; i <= callbacks; ++i) director.runDueFrames(start_ + i / hz);
        // The next call begins where this one ended, so the clock doesn't jump between calls. The
        // result is the running total, so callers zero gameTime_ first or subtract the earlier
        // value.
        start_ += seconds;
        return gameTime_;
    }
    void SetUp() override {
        EngineTest::SetUp();
        Director::instance().runWithScene(Scene::create());
        // The scene has to be running before getRunningScene can return it. Scheduling after this
        // frame keeps its dt out of gameTime_.
        frame();
        Director::instance().getRunningScene()->schedule([this](float dt) { gameTime_ += dt; }, "clock");
    }
    double start_ = 1000; // an arbitrary monotonic reading
    double gameTime_ = 0;
};

TEST_F(CoreFrameClockTest, GameTimeFollowsTheClockAtAnyCallbackRate) {
    for (double hz : {30.0, 60.0, 90.0, 120.0, 144.0, 59.94}) {
        SCOPED_TRACE(hz);
        gameTime_ = 0;
        // Drops the last rate's clock state, so each rate starts from a first reading of its own.
        Director::instance().restartFrameClock();
        // The clock's first reading runs one frame at once; over 10 s the rest follow real time.
        EXPECT_NEAR(gameSecondsAt(hz, 10), 10, 10 * 0.01);
    }
}

TEST_F(CoreFrameClockTest, AStallCatchesUpOnlyAFewFrames) {
    Director& director = Director::instance();
    gameSecondsAt(120, 1);
    const unsigned long before = director.frameCount();
    // Five seconds hold 300 frames of 1/60 s, far above the catch-up limit.
    start_ += 5; // five seconds without a callback
    const int ran = director.runDueFrames(start_);
    EXPECT_GE(ran, 1);
    EXPECT_LE(ran, FixedStep::kDefaultMaxCatchUp);
    EXPECT_EQ(director.frameCount() - before, unsigned(ran));
    // After the stall the game goes on at real speed, not faster.
    const double after = gameTime_;
    // The tolerance of 0.02 s is little more than one frame, so a backlog from the stall that was
    // still being worked off would show here.
    EXPECT_NEAR(gameSecondsAt(120, 2) - after, 2, 0.02);
}

TEST_F(CoreFrameClockTest, NothingRunsWhileStoppedAndTheTimeAwayIsNotCaughtUp) {
    Director& director = Director::instance();
    gameSecondsAt(60, 1);
    director.stopAnimation();
    EXPECT_EQ(director.runDueFrames(start_ + 3), 0);
    director.startAnimation();
    const double before = gameTime_;
    EXPECT_EQ(director.runDueFrames(start_ + 30), 1); // the first reading after the pause: one frame
    EXPECT_NEAR(gameTime_ - before, 1.0 / 60, 1e-6);
}

TEST_F(CoreFrameClockTest, AfterARestEveryFrameOfTheTimeAwayRunsOnce) {
    Director& director = Director::instance();
    gameSecondsAt(60, 1);
    const double before = gameTime_;
    director.catchUpFrames();
    EXPECT_EQ(director.runDueFrames(start_ + 2), 120); // two seconds of quiet frames, all of them
    EXPECT_NEAR(gameTime_ - before, 2, 1e-3);
    // Only that once: the next stall catches up a few frames as ever.
    EXPECT_LE(director.runDueFrames(start_ + 7), FixedStep::kDefaultMaxCatchUp);
    // A pause after the rest began forgets it.
    director.catchUpFrames();
    director.restartFrameClock();
    EXPECT_EQ(director.runDueFrames(start_ + 20), 1);
}

TEST_F(CoreFrameClockTest, AClockThatGoesBackRunsNothing) {
    Director& director = Director::instance();
    director.runDueFrames(start_);
    // The clock also takes the earlier reading as its new base. That is why 1/60 s after it is
    // enough for a frame below, without waiting for the lost second to pass again.
    EXPECT_EQ(director.runDueFrames(start_ - 1), 0);
    EXPECT_EQ(director.runDueFrames(start_ - 1 + 1.0 / 60), 1);
}
