/*
 * Lets a script act on the game and watch it, one fixed step at a time. Commands and conditions go
 * to the installed hooks, text and editing keys to the open edit box, and touches through the
 * shared dispatcher. Each call of runFrame waits for the network if need be, steps the loop, ages
 * the back key and the notices, adds up the costs, then traces and checks the art. The hooks are
 * fetched anew at each use, and the traced members remember what was last reported, so that scene,
 * room and sound lines appear only on news.
 */
#include "front/HeadlessWorld.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/TextEditBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "front/DemoHooks.h"
#include "front/GameBinding.h"
#include "front/GameHooks.h"
#include "front/TouchDispatch.h"
#include "front/Trace.h"
#include "online/SockClientBase.h"

#include <chrono>
#include <thread>

#include <thread>

namespace front {

namespace {
constexpr float kStep = 1.0f / 60.0f;
// The longest one frame waits for the network; a request's own time-out covers the rest.
constexpr std::chrono::milliseconds kNetworkHold{250};
// At 60 steps a second, one digest for each second of game time.
constexpr unsigned long kFramesPerDigest = 60;

std::vector<std::pair<int, eng::Vec2>> toDirector(const std::vector<ScriptTouch>& touches) {
    std::vector<std::pair<int, eng::Vec2>> out;
    out.reserve(touches.size());
    for (const ScriptTouch& t : touches) out.emplace_back(t.id, t.ui);
    return out;
}

// "sounds/jump.ogg" becomes "jump". Without a slash the search returns npos, and adding 1 wraps it
// to 0, so the whole name is kept. Only the last dot cuts, so "a.b.ogg" becomes "a.b".
std::string effectName(const std::string& file) {
    std::string name = file.substr(file.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string sceneName(eng::Scene* scene) {
    GameHooks& hooks = CurrentGameHooks();
    if (!scene) return "none";
    return hooks.sceneName ? hooks.sceneName(scene) : "scene";
}
} // namespace

HeadlessWorld::HeadlessWorld(eng::Renderer& renderer, eng::RecordingAudioEngine& audio,
                             HeadlessWorldOptions options)
    : renderer_(renderer), audio_(audio), options_(options) {
    // Starting at the end of the log keeps sounds recorded before this world existed out of the
    // trace.
    tracedAudioEvents_ = audio_.events().size();
}

void HeadlessWorld::deliverTouches(TouchPhase phase, const std::vector<ScriptTouch>& touches) {
    DispatchTouches(phase, toDirector(touches));
}

void HeadlessWorld::deliverAcceleration(const eng::Acceleration& sample) {
    eng::Director::instance().handleAcceleration(sample);
}

bool HeadlessWorld::textFieldOpen() {
    return eng::TextEditBox::active() != nullptr;
}

void HeadlessWorld::deliverText(const std::string& utf8) {
    if (eng::TextEditBox* box = eng::TextEditBox::active()) box->handleTextInput(utf8.c_str());
}

void HeadlessWorld::deliverKey(ScriptKey key) {
    eng::TextEditBox* box = eng::TextEditBox::active();
    // With no box open the key is dropped; it does not fall through to the game.
    if (!box) return;
    switch (key) {
    case ScriptKey::Return:
        box->handleKey(eng::TextEditBox::Key::Return);
        break;
    case ScriptKey::Escape:
        box->handleKey(eng::TextEditBox::Key::Escape);
        break;
    case ScriptKey::Backspace:
        box->handleKey(eng::TextEditBox::Key::Backspace);
        break;
    }
}

// The game's own time-outs and the server's answers then meet as they would on a phone, however
// fast this machine runs frames.
void HeadlessWorld::paceWhileNetworkBusy() {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStep));
    GameHooks& hooks = CurrentGameHooks();
    // A default time point means no frame has run yet, so the first frame has nothing to be paced
    // against.
    if (hooks.networkBusy && hooks.networkBusy() && lastFrame_ != Clock::time_point{}) {
        // One step is about 16.7 ms. If the last frame was stamped 5 ms ago, about 11.7 ms are
        // left to wait; if 20 ms ago, the result is negative and the frame runs at once.
        const auto left = lastFrame_ + step - Clock::now();
        if (left > Clock::duration::zero())
            waitRealTime(std::chrono::duration_cast<std::chrono::microseconds>(left));
    }
    // Stamped on quiet frames too, so when the network becomes busy the first wait is measured
    // from the frame just before, not from an old request.
    lastFrame_ = Clock::now();
}

void HeadlessWorld::waitRealTime(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

bool HeadlessWorld::deliverBack() {
    return PressBackKey(backKey_);
}

bool HeadlessWorld::runFrame(std::string& failure) {
    // While a server request is in flight, the next frame waits in real time (up to a limit), so that
    // the game's own time-outs, counted in frames, see the network as a player would.
    const auto holdUntil = std::chrono::steady_clock::now() + kNetworkHold;
    // Short waits of 200 microseconds let the frame go on soon after the last connection ends,
    // instead of using up the whole 250 ms. They go through waitRealTime so that an override can
    // yield and let the answers in.
    while (CSockClientBase::ConnectionsInFlight() > 0 && std::chrono::steady_clock::now() < holdUntil)
        waitRealTime(std::chrono::microseconds(200));
    eng::Director& director = eng::Director::instance();
    // Comes after the hold above, whose time counts towards the step: a hold longer than 16.7 ms
    // leaves nothing more to wait.
    paceWhileNetworkBusy();
    loop_.stepOne(options_.drawEveryFrame);
    backKey_.tick(kStep);
    HostNoticeLines(kStep); // ages the notices as the window's overlay does
    // The step has made any earlier picture stale. Unless this frame was drawn, screenshot must
    // draw before it saves.
    drawnThisFrame_ = options_.drawEveryFrame;
    ++cost_.frames;
    cost_.update += director.lastFrameTimes().update;
    cost_.draw += director.lastFrameTimes().draw;
    // Traced before the art check, so a frame that fails the check still leaves its trace.
    if (TraceEnabled()) traceFrame();
    if (options_.strictArt && !art_.check(director.getRunningScene(), failure)) return false;
    return true;
}

void HeadlessWorld::traceFrame() {
    eng::Scene* running = eng::Director::instance().getRunningScene();
    // The remembered scene starts as null, so nothing is printed until a first scene runs; "scene
    // none" appears only when a running scene gives way to none.
    if (running != tracedScene_) {
        tracedScene_ = running;
        TraceEvent("scene " + sceneName(running));
    }
    int room = -1, state = -1;
    GameHooks& hooks = CurrentGameHooks();
    // The hook may have written to either value before returning false, so both are set back to
    // -1, the mark for no room.
    if (!hooks.roomState || !hooks.roomState(room, state)) room = state = -1;
    if (room != tracedRoom_ || state != tracedState_) {
        tracedRoom_ = room;
        tracedState_ = state;
        // Leaving a room prints nothing but is remembered. Room 3 in state 1, then no room, then
        // room 3 in state 1 again therefore gives two lines.
        if (room >= 0) TraceEvent("room " + std::to_string(room) + " state " + std::to_string(state));
    }
    if (options_.traceScene && running && eng::Director::instance().frameCount() % kFramesPerDigest == 0)
        TraceEvent("nodes " + SceneDigest(*running));
    const auto& events = audio_.events();
    // The index moves past every kind of event, though only effects and music are printed, so none
    // is looked at twice.
    for (; tracedAudioEvents_ < events.size(); ++tracedAudioEvents_) {
        const auto& event = events[tracedAudioEvents_];
        if (event.kind == eng::RecordingAudioEngine::Event::PlayEffect)
            TraceEvent("effect " + effectName(event.file));
        if (event.kind == eng::RecordingAudioEngine::Event::PlayMusic)
            TraceEvent("music " + effectName(event.file));
    }
}

// A missing hook is treated in two ways. Seed, online and server are settings a script may give
// with no effect, so they succeed; room seed, save, unlock and start would leave the script
// without what it relies on, so they fail with a reason.
bool HeadlessWorld::apply(const ScriptCommand& c, std::string& error) {
    GameHooks& hooks = CurrentGameHooks();
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
    case Kind::Seed:
        if (hooks.seed) hooks.seed(c.count);
        return true;
    case Kind::RoomSeed:
        if (!hooks.roomSeed) {
            error = "no game installed to build rooms";
            return false;
        }
        hooks.roomSeed(long(c.count));
        return true;
    case Kind::Online:
        if (hooks.setOnline) hooks.setOnline(c.flag);
        return true;
    case Kind::Server:
        if (hooks.setServer) hooks.setServer(c.text, int(c.count));
        return true;
    case Kind::Save:
        if (!hooks.saveSetting) {
            error = "no game installed to keep settings";
            return false;
        }
        return hooks.saveSetting(c.key, c.text, error);
    case Kind::Unlock:
        if (!hooks.unlockRooms) {
            error = "no game installed to unlock rooms";
            return false;
        }
        return hooks.unlockRooms(int(c.count), error);
    case Kind::StartDemo:
        // Needs no hook, so it works whether or not a game is installed.
        ShowDemoScene();
        return true;
    case Kind::Start:
        if (!hooks.start) {
            error = "nothing to start";
            return false;
        }
        return hooks.start(c.start, error);
    default:
        error = "a command the game does not handle";
        return false;
    }
}

bool HeadlessWorld::holds(const ScriptCondition& condition, std::string& found) {
    return CurrentGameHooks().conditions.evaluate(condition.name, condition.args, found);
}

std::vector<std::string> HeadlessWorld::takeEffectsPlayed() {
    return audio_.takeEffectsPlayed();
}

bool HeadlessWorld::screenshot(const std::string& path, std::string& error) {
    // Frames normally go undrawn, so the picture is made on demand. The flag then lets a second
    // screenshot before the next frame reuse it.
    if (!drawnThisFrame_) {
        eng::Director::instance().drawScene();
        drawnThisFrame_ = true;
    }
    if (renderer_.screenshot(path)) return true;
    error = "the file could not be written";
    return false;
}

} // namespace front
