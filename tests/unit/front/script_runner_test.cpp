// What the runner does with each command: frames, touch sets per phase, accelerometer samples, checks.
#include "front/ScriptRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using front::RunOutcome;
using front::ScriptTouch;
using front::TouchPhase;

namespace {

// Writes down what reaches it, one line per touch set, sample and frame.
class RecordingWorld : public front::ScriptWorld {
public:
    // Touches, text, keys, frames and applied commands share one list, so a test can check their
    // order against each other. Accelerometer samples are kept apart in `samples`, since they
    // would otherwise stand between all the frames.
    std::vector<std::string> log;
    std::vector<eng::Acceleration> samples;
    int frames = 0;
    // The first frame counts as 1, so -1 never matches and no frame fails.
    int failOnFrame = -1;
    // The condition "count N" holds once N frames have run.
    bool holds(const front::ScriptCondition& c, std::string& found) override {
        // Filled in whether or not the condition holds, because the runner quotes it after "found"
        // when a check fails.
        found = "count " + std::to_string(frames);
        return c.name == "count" && frames >= std::stoi(c.args.at(0));
    }
    void deliverTouches(TouchPhase phase, const std::vector<ScriptTouch>& touches) override {
        std::ostringstream line;
        line << (phase == TouchPhase::Began ? "began" : phase == TouchPhase::Moved ? "moved" : "ended");
        for (const ScriptTouch& t : touches) line << " " << t.id << "@" << t.ui.x << "," << t.ui.y;
        log.push_back(line.str());
    }
    void deliverAcceleration(const eng::Acceleration& s) override { samples.push_back(s); }
    // When false, the runner has to refuse typing and keys before they reach deliverText or
    // deliverKey.
    bool fieldOpen = true;
    bool textFieldOpen() override { return fieldOpen; }
    void deliverText(const std::string& utf8) override { log.push_back("text " + utf8); }
    void deliverKey(front::ScriptKey key) override {
        log.push_back(key == front::ScriptKey::Return   ? "key return"
                      : key == front::ScriptKey::Escape ? "key escape"
                                                        : "key backspace");
    }
    // The back key quits on this press (1 = the first); 0: never.
    int quitOnBack = 0;
    int backs = 0;
    bool deliverBack() override {
        log.push_back("back");
        // The count goes up before the comparison, so the first press is 1 and a quitOnBack of 0
        // can never match.
        return ++backs == quitOnBack;
    }
    bool runFrame(std::string& failure) override {
        // Counted and logged before the failure check, so a failing frame is included: with
        // failOnFrame 2, frames ends at 2.
        ++frames;
        log.push_back("frame");
        if (frames == failOnFrame) {
            failure = "a broken sprite";
            return false;
        }
        return true;
    }
    bool apply(const front::ScriptCommand& c, std::string& error) override {
        log.push_back("apply line " + std::to_string(c.line));
        // Stands for a world without a game: unlocking is refused with a reason, while other
        // commands passed to apply succeed.
        if (c.kind == front::ScriptCommand::Kind::Unlock) {
            error = "no game installed to unlock rooms";
            return false;
        }
        return true;
    }
    std::vector<std::string> effects;
    // Hands over the list and leaves it empty, so an effect is reported to one call only. The
    // "since the previous expect effect" rule rests on this.
    std::vector<std::string> takeEffectsPlayed() override { return std::exchange(effects, {}); }
    bool screenshot(const std::string& path, std::string&) override {
        log.push_back("screenshot " + path);
        return true;
    }
};

struct Run {
    RecordingWorld world;
    RunOutcome outcome;
};

// Parses the text, lets the caller prepare the world, then runs the script to its end. A script
// that does not parse fails the test and returns a Run whose world was never touched.
std::unique_ptr<Run> play(const std::string& text, const std::function<void(RecordingWorld&)>& setup = {}) {
    front::ConditionRegistry extra;
    // The parser must know the name and its single argument to accept "count N";
    // RecordingWorld::holds does the evaluating.
    extra.add("count", 1, nullptr);
    front::PlayScript script;
    front::ParseError error;
    auto run = std::make_unique<Run>();
    if (!front::ParsePlayScript(text, "t.play", &extra, script, error)) {
        ADD_FAILURE() << error.message;
        return run;
    }
    // The setup comes before the run, so switches such as failOnFrame count from the first frame.
    if (setup) setup(run->world);
    front::ScriptRunner runner(script, run->world);
    run->outcome = runner.run();
    return run;
}

using Log = std::vector<std::string>;

TEST(ScriptRunner, TapIsDownFrameUpFrame) {
    auto r = play("tap 10 20");
    EXPECT_EQ(r->world.log, (Log{"began 0@10,20", "frame", "ended 0@10,20", "frame"}));
    EXPECT_EQ(r->outcome.exitCode, 0);
}

TEST(ScriptRunner, HoldStaysDownForItsFrames) {
    // Scripts run at 60 frames a second, so 0.05 s is 3 frames with the finger down. The release
    // then gets a frame of its own.
    auto r = play("hold 5 6 0.05");
    EXPECT_EQ(r->world.log, (Log{"began 0@5,6", "frame", "frame", "frame", "ended 0@5,6", "frame"}));
}

TEST(ScriptRunner, DragMovesOneStepPerFrameAndEndsAtTheGoal) {
    auto r = play("drag 0 0 30 60 0.05"); // 3 frames
    // Each of the 3 steps covers a third of the way, 10 across and 20 down. The touch ends where
    // the last move left it, without another jump.
    EXPECT_EQ(r->world.log, (Log{"began 0@0,0", "frame", "moved 0@10,20", "frame", "moved 0@20,40", "frame",
                                 "moved 0@30,60", "frame", "ended 0@30,60", "frame"}));
}

TEST(ScriptRunner, PinchMovesBothFingersSymmetricallyInOneSet) {
    // The centre is 100,200 and the distance between the fingers grows from 20 to 80. Over 3
    // frames that is 20 more each, so each finger moves 10: 90 and 110 become 60 and 140.
    auto r = play("pinch 100 200 20 80 0.05");
    EXPECT_EQ(r->world.log, (Log{"began 0@90,200 1@110,200", "frame", "moved 0@80,200 1@120,200", "frame",
                                 "moved 0@70,200 1@130,200", "frame", "moved 0@60,200 1@140,200", "frame",
                                 "ended 0@60,200 1@140,200", "frame"}));
}

TEST(ScriptRunner, RawEventsBetweenFramesArriveTogetherOneSetPerPhaseInOrder) {
    // Neighbouring events of the same phase join into one set. A change of phase starts a new one,
    // which keeps the second "down 0" behind the "up 0" that frees the finger.
    auto r = play("down 0 1 1\ndown 1 2 2\nwait 1\nmove 0 3 3\nmove 1 4 4\nup 0 3 3\ndown 0 9 9\nwait 1");
    EXPECT_EQ(r->world.log, (Log{"began 0@1,1 1@2,2", "frame", "moved 0@3,3 1@4,4", "ended 0@3,3",
                                 "began 0@9,9", "frame"}));
}

TEST(ScriptRunner, TypingAndKeysWaitForTheNextFrameInOrderWithTouches) {
    // The bytes C3 A4 are one UTF-8 letter and must arrive unsplit. `type` also presses return
    // after its text, which is why "key return" appears without a line of its own.
    auto r = play("down 0 1 1\ntype K\xC3\xA4i two\nkey backspace\nup 0 1 1\nwait 1\nkey escape\nwait 1");
    EXPECT_EQ(r->outcome.exitCode, 0) << r->outcome.message;
    EXPECT_EQ(r->world.log, (Log{"began 0@1,1", "text K\xC3\xA4i two", "key return", "key backspace",
                                 "ended 0@1,1", "frame", "key escape", "frame"}));
}

// `back` waits for the next frame like any input; the press that quits ends the run there with exit 0,
// before that frame and whatever the script says after it.
TEST(ScriptRunner, BackWaitsForTheNextFrameAndAQuittingPressEndsTheRunCleanly) {
    // The first back shares a frame with the tap's press, since no frame lies between them. The
    // second one quits, so neither its frame nor the check for 99 frames runs.
    auto r =
        play("back\ntap 1 1\nback\nwait 1\nexpect count 99", [](RecordingWorld& w) { w.quitOnBack = 2; });
    EXPECT_EQ(r->outcome.exitCode, 0) << r->outcome.message;
    EXPECT_EQ(r->world.log, (Log{"back", "began 0@1,1", "frame", "ended 0@1,1", "frame", "back"}));

    auto stays = play("back\nwait 1\nexpect count 99");
    EXPECT_EQ(stays->outcome.exitCode, 1); // no quit: the check after it runs and fails
}

TEST(ScriptRunner, TypingWithNoOpenFieldFailsOnItsLine) {
    for (const char* line : {"type Kai", "key return", "key backspace", "key escape"}) {
        auto r =
            play(std::string("wait 1\n") + line + "\nwait 1", [](RecordingWorld& w) { w.fieldOpen = false; });
        EXPECT_EQ(r->outcome.exitCode, 1) << line;
        EXPECT_EQ(r->outcome.message, "t.play:2: expected an open text field, found none") << line;
        EXPECT_EQ(r->world.log, (Log{"frame"})) << line; // nothing delivered, nothing run after
    }
}

TEST(ScriptRunner, TouchMistakesFailNamingTheLine) {
    auto up = play("wait 1\nup 3 0 0");
    EXPECT_EQ(up->outcome.exitCode, 1);
    EXPECT_EQ(up->outcome.message, "t.play:2: expected touch 3 to be down, found it is not down");
    auto twice = play("down 0 1 1\ntap 5 5");
    EXPECT_EQ(twice->outcome.exitCode, 1);
    EXPECT_NE(twice->outcome.message.find("t.play:2:"), std::string::npos);
}

TEST(ScriptRunner, ShakeAlternatesThenReturnsToTheLastAccel) {
    auto r = play("accel 0.5 -0.5 0.25\nwait 1\nshake 2\nwait 1");
    const auto& s = r->world.samples;
    // One sample goes out per frame: 1 for the first wait, 4 for the shake and 1 for the last
    // wait. `shake 2` is two swings, each a frame at y 1 and a frame at y -1.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_DOUBLE_EQ(s[0].x, 0.5);
    EXPECT_DOUBLE_EQ(s[0].z, 0.25);
    const double ys[] = {1, -1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s[1 + i].y, ys[i]) << i;
        EXPECT_DOUBLE_EQ(s[1 + i].x, 0);
        EXPECT_DOUBLE_EQ(s[1 + i].z, 0);
    }
    // The shake must not replace the accel values: the frame after it gets 0.5 and -0.5 again.
    EXPECT_DOUBLE_EQ(s[5].x, 0.5);
    EXPECT_DOUBLE_EQ(s[5].y, -0.5);
}

TEST(ScriptRunner, SamplesStandUprightUntilAccelSaysOtherwise) {
    auto r = play("wait 2");
    ASSERT_EQ(r->world.samples.size(), 2u);
    EXPECT_DOUBLE_EQ(r->world.samples[1].y, -1);
    EXPECT_DOUBLE_EQ(r->world.samples[1].x, 0);
}

TEST(ScriptRunner, UntilStopsOnTheFrameTheConditionHolds) {
    // The limit of 1 s would allow 60 frames; the run stops after 5 because the condition is
    // checked after each frame.
    auto r = play("until count 5 1\nexpect count 5");
    EXPECT_EQ(r->outcome.exitCode, 0) << r->outcome.message;
    EXPECT_EQ(r->world.frames, 5);
    // The condition already holds after 3 frames, so `until` adds none.
    auto already = play("wait 3\nuntil count 2 1");
    EXPECT_EQ(already->world.frames, 3);
}

TEST(ScriptRunner, UntilRunsOutOfTimeWithWhatItFound) {
    auto r = play("wait 1\nuntil count 100 0.5");
    EXPECT_EQ(r->outcome.exitCode, 1);
    // One frame from the wait and 30 from the limit of 0.5 s.
    EXPECT_EQ(r->world.frames, 31);
    EXPECT_EQ(r->outcome.message, "t.play:2: expected count 100 within 0.5 s, found count 31");
}

TEST(ScriptRunner, ExpectFailsWithExpectedAndFound) {
    auto r = play("wait 2\nexpect count 3\nwait 1");
    EXPECT_EQ(r->outcome.exitCode, 1);
    EXPECT_EQ(r->outcome.message, "t.play:2: expected count 3, found count 2");
    EXPECT_EQ(r->world.frames, 2); // nothing runs after a failed check
}

TEST(ScriptRunner, ExpectEffectLooksSinceThePreviousExpectEffect) {
    // The first check finds door behind click and uses up both, so the second has nothing left to
    // look at.
    auto r = play("wait 1\nexpect effect door\nexpect effect door", [](RecordingWorld& w) {
        w.effects = {"click", "door"};
    });
    EXPECT_EQ(r->outcome.exitCode, 1);
    EXPECT_EQ(r->outcome.message, "t.play:3: expected effect door, found no effect played");
    auto missing = play("expect effect bell", [](RecordingWorld& w) { w.effects = {"click", "door"}; });
    // A failed check lists what was played, in playing order.
    EXPECT_EQ(missing->outcome.message, "t.play:1: expected effect bell, found effects played: click, door");
}

TEST(ScriptRunner, HookFailuresAndFrameFailuresStopTheRun) {
    auto unlock = play("seed 3\nunlock 4\nwait 1");
    EXPECT_EQ(unlock->outcome.exitCode, 1);
    EXPECT_EQ(unlock->outcome.message,
              "t.play:2: expected the command to take effect, found no game installed to unlock rooms");
    // The second of five frames fails, and the remaining three must not run. The message names the
    // line of the wait and carries the world's text.
    auto art = play("wait 5", [](RecordingWorld& w) { w.failOnFrame = 2; });
    EXPECT_EQ(art->outcome.exitCode, 1);
    EXPECT_EQ(art->world.frames, 2);
    EXPECT_NE(art->outcome.message.find("t.play:1: expected every sprite"), std::string::npos);
    EXPECT_NE(art->outcome.message.find("a broken sprite"), std::string::npos);
}

} // namespace
