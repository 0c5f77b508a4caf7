#pragma once
// The headless game as a script sees it: the director stepped by exactly 1/60 s, the software renderer
// drawing only when asked (or every frame with --draw), the recording audio engine, and the installed
// game hooks for starting, settings and conditions.
#include "front/BackKey.h"
#include "front/FrameLoop.h"
#include "front/ScriptRunner.h"
#include "front/StrictArtChecker.h"

#include <chrono>
#include <cstddef>

namespace eng {
class Renderer;
class RecordingAudioEngine;
class Scene;
} // namespace eng

namespace front {

struct HeadlessWorldOptions {
    bool drawEveryFrame = false; // --draw
    bool strictArt = false;      // --strict-art
    bool traceScene = false;     // --trace-scene
};

// What the frames of a run cost, in wall-clock seconds summed over the frames.
struct FrameCost {
    long frames = 0;
    double update = 0, draw = 0;
};

class HeadlessWorld : public ScriptWorld {
public:
    HeadlessWorld(eng::Renderer& renderer, eng::RecordingAudioEngine& audio, HeadlessWorldOptions options);

    void deliverTouches(TouchPhase phase, const std::vector<ScriptTouch>& touches) override;
    void deliverAcceleration(const eng::Acceleration& sample) override;
    bool textFieldOpen() override;
    void deliverText(const std::string& utf8) override;
    void deliverKey(ScriptKey key) override;
    bool deliverBack() override;
    bool runFrame(std::string& failure) override;
    bool apply(const ScriptCommand& command, std::string& error) override;
    bool holds(const ScriptCondition& condition, std::string& found) override;
    std::vector<std::string> takeEffectsPlayed() override;
    bool screenshot(const std::string& path, std::string& error) override;
    const FrameCost& cost() const { return cost_; }

protected:
    // Lets real time pass while the game waits on the network: a sleep here; a front end whose network
    // events arrive only while it yields (the web page) yields instead.
    virtual void waitRealTime(std::chrono::microseconds duration);

private:
    void traceFrame();
    void paceWhileNetworkBusy();

    eng::Renderer& renderer_;
    eng::RecordingAudioEngine& audio_;
    HeadlessWorldOptions options_;
    StrictArtChecker art_;
    BackKey backKey_;
    // Script commands feed the director's touches and motion themselves: the loop only steps.
    FrameLoop loop_{FrameLoop::Host{}};
    bool drawnThisFrame_ = false;
    FrameCost cost_;
    const eng::Scene* tracedScene_ = nullptr; // compared only, never dereferenced
    size_t tracedAudioEvents_ = 0;
    int tracedRoom_ = -1, tracedState_ = -1;
    std::chrono::steady_clock::time_point lastFrame_{};
};

} // namespace front
