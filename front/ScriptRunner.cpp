/*
 * Plays a parsed script against the world, one command after another, and reports the first
 * failure with its script line. Touches, text, keys and back are not delivered at once: they queue
 * in pending_, and frame() hands them over in order just before it runs the next frame. Time
 * passes only through frame(), which the waits and gestures call. down_ records which touches are
 * held, so a script cannot lift a touch it never put down. A false from a helper ends the run,
 * either after a failure or because back quit the game.
 */
#include "front/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace front {

using Kind = ScriptCommand::Kind;

namespace {
// Turns a frame count back into the seconds a script uses: 90 gives "1.5 s" and 300 gives "5 s".
std::string formatSeconds(int frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", frames / 60.0);
    return buf;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

eng::Vec2 lerp(const eng::Vec2& a, const eng::Vec2& b, double t) {
    return {float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t)};
}
} // namespace

// A quit ends the script without calling fail(), so it is not reported as a failure. Input still
// queued after the last command is not delivered: a closing `up` or `back` needs a `wait 1` after
// it.
RunOutcome ScriptRunner::run() {
    outcome_ = RunOutcome{};
    for (const ScriptCommand& command : script_.commands) {
        // Set before executing, because fail() takes the line number from it.
        current_ = &command;
        if (!execute(command) || quit_) return outcome_;
    }
    return outcome_;
}

bool ScriptRunner::fail(const std::string& expected, const std::string& found) {
    outcome_.exitCode = 1;
    outcome_.message = script_.file + ":" + std::to_string(current_ ? current_->line : 0) + ": expected " +
                       expected + ", found " + found;
    return false;
}

// Delivers the queue in order, then the acceleration, then runs the frame. Returns false both on a
// quit, with no message, and on a failed frame.
bool ScriptRunner::frame() {
    for (const PendingInput& input : pending_) {
        switch (input.kind) {
        case PendingInput::Kind::Touches:
            world_.deliverTouches(input.phase, input.touches);
            break;
        case PendingInput::Kind::Text:
            world_.deliverText(input.text);
            break;
        case PendingInput::Kind::Key:
            world_.deliverKey(input.key);
            break;
        case PendingInput::Kind::Back:
            quit_ = world_.deliverBack();
            break;
        }
        // After a quit the rest of the queue is dropped and no further frame is run.
        if (quit_) break;
    }
    pending_.clear();
    if (quit_) return false;
    // A shake overrides the steady acceleration set by `accel`, which applies again once shaking_
    // is reset.
    world_.deliverAcceleration(shaking_ ? *shaking_ : accel_);
    ++frames_;
    std::string failure;
    if (!world_.runFrame(failure)) return fail("every sprite cut from a drawn part of its texture", failure);
    return true;
}

bool ScriptRunner::frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!frame()) return false;
    return true;
}

// down_ changes when the event is queued, not when it is delivered, so `down 1` and `up 1` with no
// frame between them are accepted and both arrive before the next frame.
bool ScriptRunner::touch(TouchPhase phase, int id, const eng::Vec2& ui) {
    const bool isDown = down_.count(id) != 0;
    if (phase == TouchPhase::Began && isDown)
        return fail("touch " + std::to_string(id) + " to be up before it goes down", "it is already down");
    if (phase != TouchPhase::Began && !isDown)
        return fail("touch " + std::to_string(id) + " to be down", "it is not down");
    if (phase == TouchPhase::Began) down_.insert(id);
    if (phase == TouchPhase::Ended) down_.erase(id);
    // Consecutive events of one phase make one touch set.
    if (pending_.empty() || pending_.back().kind != PendingInput::Kind::Touches ||
        pending_.back().phase != phase) {
        PendingInput set;
        set.phase = phase;
        pending_.push_back(std::move(set));
    }
    pending_.back().touches.push_back({id, ui});
    return true;
}

// Looks for an open field when the command runs, not when the input is delivered, so a field that
// opens on the next frame needs a wait first.
bool ScriptRunner::textInput(const ScriptCommand& c) {
    if (!world_.textFieldOpen()) return fail("an open text field", "none");
    PendingInput input;
    if (c.kind == Kind::Type) {
        input.kind = PendingInput::Kind::Text;
        input.text = c.text;
        pending_.push_back(input);
        // The same object is reused for the Return that follows the text, so the text already
        // queued is cleared from it.
        input.text.clear();
    }
    input.kind = PendingInput::Kind::Key;
    input.key = c.kind == Kind::Type ? ScriptKey::Return : c.textKey;
    pending_.push_back(std::move(input));
    return true;
}

bool ScriptRunner::execute(const ScriptCommand& c) {
    const eng::Vec2 p1(float(c.x1), float(c.y1));
    switch (c.kind) {
    case Kind::Seed:
    case Kind::RoomSeed:
    case Kind::Online:
    case Kind::Server:
    case Kind::Save:
    case Kind::Unlock:
    case Kind::Start:
    case Kind::StartDemo: {
        std::string error;
        if (world_.apply(c, error)) return true;
        return fail("the command to take effect", error.empty() ? "it failed" : error);
    }
    case Kind::Wait:
        return frames(c.frames);
    case Kind::Until: {
        std::string found;
        // The condition is checked before the first frame and after each one: with 2 frames
        // allowed it is checked 3 times, and with 0 just once.
        for (int i = 0;; ++i) {
            if (world_.holds(c.condition, found)) return true;
            if (i == c.frames) break;
            if (!frame()) return false;
        }
        return fail(c.condition.text() + " within " + formatSeconds(c.frames), found);
    }
    case Kind::Down:
        return touch(TouchPhase::Began, c.id, p1);
    case Kind::Move:
        return touch(TouchPhase::Moved, c.id, p1);
    case Kind::Up:
        return touch(TouchPhase::Ended, c.id, p1);
    case Kind::Tap:
        // Down and up go into separate frames, so the game runs a frame with the touch held.
        // Gestures use touch 0 and fail if the script already holds it.
        return touch(TouchPhase::Began, 0, p1) && frame() && touch(TouchPhase::Ended, 0, p1) && frame();
    case Kind::Hold:
        // At least one frame passes even for 0 seconds, or the down and up would arrive together.
        return touch(TouchPhase::Began, 0, p1) && frames(std::max(1, c.frames)) &&
               touch(TouchPhase::Ended, 0, p1) && frame();
    case Kind::Drag: {
        const eng::Vec2 p2(float(c.x2), float(c.y2));
        const int steps = std::max(1, c.frames);
        if (!touch(TouchPhase::Began, 0, p1) || !frame()) return false;
        // 0.05 s gives 3 steps, so a drag from 0 to 90 moves to 30, 60 and 90. With the frames for
        // down and up it takes 5 in all.
        for (int k = 1; k <= steps; ++k)
            if (!touch(TouchPhase::Moved, 0, lerp(p1, p2, double(k) / steps)) || !frame()) return false;
        return touch(TouchPhase::Ended, 0, p2) && frame();
    }
    case Kind::Pinch: {
        const int steps = std::max(1, c.frames);
        // Both touches lie level with the centre, half the distance to each side: centre 160 and
        // distance 100 give 110 and 210.
        auto place = [&](TouchPhase phase, double distance) {
            const float half = float(distance / 2);
            return touch(phase, 0, eng::Vec2(p1.x - half, p1.y)) &&
                   touch(phase, 1, eng::Vec2(p1.x + half, p1.y));
        };
        if (!place(TouchPhase::Began, c.x2) || !frame()) return false;
        for (int k = 1; k <= steps; ++k)
            if (!place(TouchPhase::Moved, c.x2 + (c.y2 - c.x2) * k / steps) || !frame()) return false;
        return place(TouchPhase::Ended, c.y2) && frame();
    }
    case Kind::Type:
    case Kind::Key:
        return textInput(c);
    case Kind::Back: {
        PendingInput input;
        input.kind = PendingInput::Kind::Back;
        pending_.push_back(std::move(input));
        return true;
    }
    case Kind::Accel:
        accel_.x = c.x1;
        accel_.y = c.y1;
        accel_.z = c.x2;
        return true;
    case Kind::Shake:
        // Each shake is one frame at +1 and one at -1 on y, so `shake 3` runs 6 frames.
        for (uint64_t i = 0; i < 2 * c.count; ++i) {
            eng::Acceleration sample;
            sample.x = 0;
            sample.y = i % 2 == 0 ? 1.0 : -1.0;
            sample.z = 0;
            shaking_ = sample;
            if (!frame()) {
                shaking_.reset();
                return false;
            }
        }
        shaking_.reset();
        return true;
    // Checks once and runs no frame, so input queued just before has not reached the game yet.
    case Kind::Expect: {
        std::string found;
        if (world_.holds(c.condition, found)) return true;
        return fail(c.condition.text(), found);
    }
    case Kind::ExpectEffect: {
        for (std::string& name : world_.takeEffectsPlayed()) effects_.push_back(std::move(name));
        const bool played = std::find(effects_.begin(), effects_.end(), c.text) != effects_.end();
        const std::string seen =
            effects_.empty() ? "no effect played" : "effects played: " + joined(effects_);
        // Emptied whether or not the effect was found, so one check uses up the effects gathered
        // so far. The message is built first because it lists them.
        effects_.clear();
        if (played) return true;
        return fail("effect " + c.text, seen);
    }
    case Kind::Screenshot: {
        std::string error;
        if (world_.screenshot(c.text, error)) return true;
        return fail("a screenshot written to " + c.text, error);
    }
    }
    return true;
}

} // namespace front
