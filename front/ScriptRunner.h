#pragma once
// Plays a parsed script against a world (the headless game, or a recording fake in tests). Input issued
// between two frames is delivered together before the next frame in the order issued, consecutive
// touches of one phase as one touch set, typing and keys to the open text field; then that frame's
// accelerometer sample.
#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"
#include "front/PlayScript.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace front {

enum class TouchPhase { Began, Moved, Ended };

struct ScriptTouch {
    int id = 0;
    eng::Vec2 ui; // UI points
};

// What a script acts on.
class ScriptWorld {
public:
    virtual ~ScriptWorld() = default;
    virtual void deliverTouches(TouchPhase phase, const std::vector<ScriptTouch>& touches) = 0;
    virtual void deliverAcceleration(const eng::Acceleration& sample) = 0;
    // Whether a text field is open to take typing and keys.
    virtual bool textFieldOpen() = 0;
    // Typed text (UTF-8) and single keys for the open text field; ignored when none is open by then.
    virtual void deliverText(const std::string& utf8) = 0;
    virtual void deliverKey(ScriptKey key) = 0;
    // The desktop's back key. True when it ends the program (the second press on the title).
    virtual bool deliverBack() = 0;
    // One frame of exactly 1/60 s. False, with what went wrong, when the frame broke a rule.
    virtual bool runFrame(std::string& failure) = 0;
    // seed, online, server, save, unlock and start. False with the reason when it cannot be done.
    virtual bool apply(const ScriptCommand& command, std::string& error) = 0;
    // Whether the condition holds now; `found` tells what was seen.
    virtual bool holds(const ScriptCondition& condition, std::string& found) = 0;
    // Effect names played since the last call.
    virtual std::vector<std::string> takeEffectsPlayed() = 0;
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
};

struct RunOutcome {
    int exitCode = 0;    // 0 every check met (or the back key quit), 1 a check failed
    std::string message; // "FILE:LINE: expected ..., found ..." when exitCode is 1
};

class ScriptRunner {
public:
    ScriptRunner(const PlayScript& script, ScriptWorld& world) : script_(script), world_(world) {}
    RunOutcome run();

    // Frames run so far.
    int framesRun() const { return frames_; }

private:
    bool execute(const ScriptCommand& command);
    bool frame();
    bool frames(int count);
    bool touch(TouchPhase phase, int id, const eng::Vec2& ui);
    bool textInput(const ScriptCommand& command);
    bool fail(const std::string& expected, const std::string& found);

    const PlayScript& script_;
    ScriptWorld& world_;
    const ScriptCommand* current_ = nullptr;
    RunOutcome outcome_;
    int frames_ = 0;
    bool quit_ = false; // the back key ended the program: the rest of the script does not run
    // Input waiting for the next frame, in the order issued.
    struct PendingInput {
        enum class Kind { Touches, Text, Key, Back } kind = Kind::Touches;
        TouchPhase phase = TouchPhase::Began;
        std::vector<ScriptTouch> touches;
        std::string text;
        ScriptKey key = ScriptKey::Return;
    };
    std::vector<PendingInput> pending_;
    std::set<int> down_;
    eng::Acceleration accel_;                  // what `accel` last set (upright at first)
    std::optional<eng::Acceleration> shaking_; // this frame's sample while a shake runs
    std::vector<std::string> effects_;         // played since the last `expect effect`
};

} // namespace front
