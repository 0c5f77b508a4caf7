#include "host/web/WebProgram.h"

#include "app/GameAppBase.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextEditBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "front/DesktopOverlay.h"
#include "front/DesktopTouches.h"
#include "front/FrameLoop.h"
#include "front/GameBinding.h"
#include "front/GameHooks.h"
#include "front/IdleThrottle.h"
#include "front/KeyActions.h"
#include "front/KeyMap.h"
#include "front/ScriptRunner.h"
#include "front/TiltInput.h"
#include "front/TouchDispatch.h"
#include "front/ViewMapping.h"
#include "front/WindowPresenter.h"
#include "host/web/MotionAxes.h"
#include "host/web/WebHost.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <memory>
#include <optional>

namespace web {
namespace {

using front::TiltInput;
using front::TouchPhase;
using namespace eng;

constexpr double kStep = 1.0 / 60.0;
// A device's sensor reports many times a second, each sample a little different: a resting page wakes
// for a sample that has moved this far (in g, any axis) from the one it went to sleep with. Smaller
// drifts reach the game at the next wake.
constexpr double kMotionWake = 0.05;
// A wake this much later than planned is a stall of the browser's (a frozen page), not the end of a
// rest: its time is not caught up.
constexpr double kLateWake = 0.25;

class WebProgram {
public:
    bool start(const PageOptions& options);
    void frame();
    // Runs count steps of 1/60 s (each after the input that has arrived) and draws the last.
    void step(int count);
    bool stepped() const { return stepped_; }
    void setMotion(const Acceleration& sample);
    // Something the game must see arrived (input, a network answer, a font): frames run again from
    // the next animation frame, every one of them until the screen has stood still a while.
    void wake() {
        idle_.wake();
        resume();
    }

    // What the loop has done since the start (the tests read them): calls of the page's frame, frames
    // drawn, those that showed something new, rests begun.
    struct Counts {
        unsigned long frames = 0, drawn = 0, changed = 0, rests = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    void pollEvents();
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void enterBackground();
    void enterForeground();
    void refreshMapping();
    void present();
    void syncTextField();
    // Stops the page's animation frames: until `seconds` from now (a timer wakes it), or, with a
    // negative value, until something wakes it (a hidden page).
    void rest(double seconds);
    // Ends a rest: the page's animation frames run again.
    void resume();
    static void onRestTimer(void* program);
    static int watchEvent(void* program, SDL_Event* e);
    // Whether an event may change what the game does (SDL's own bookkeeping does not).
    bool matters(const SDL_Event& e) const;
    front::FrameLoop::Host loopHost();

    SDL_Window* window_ = nullptr; // lives as long as the page
    // The game draws with the software renderer; the canvas's WebGL only shows frames that changed,
    // and keeps its last picture through the frames that issue no GL calls.
    std::unique_ptr<front::WindowPresenter> presenter_;
    std::unique_ptr<Renderer> renderer_;
    front::IdleThrottle idle_;
    bool resting_ = false;
    long restTimer_ = 0;
    double restedAt_ = 0, restPlanned_ = 0; // seconds on the page's clock; planned < 0: until woken
    Acceleration restMotion_;               // the device's sample when the rest began
    Counts counts_;
    front::ViewMapping mapping_;
    front::DesktopTouches touches_;
    TiltInput tilt_;
    std::optional<Acceleration> motion_; // the device's latest sample, once it has sent one
    RefPtr<front::DesktopOverlay> overlay_;
    bool background_ = false;
    bool stepped_ = false;
    bool textField_ = false; // the page's own text field is focused for the open edit box
    front::KeyMap keys_ = front::KeyMap::Defaults();
    front::FrameLoop loop_{loopHost()};
};

WebProgram* g_program = nullptr;

bool WebProgram::start(const PageOptions& options) {
    stepped_ = options.stepped;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log("Web: cannot start SDL: %s", SDL_GetError());
        return false;
    }
    FileUtils& files = FileUtils::instance();
    files.setWritablePath(std::string(kStorageMount) + "/" + options.dataFolder);
    files.setResourceDirectory(options.assetDir);

    // The canvas holds the design screen's pixels exactly; the page sizes and places it on the screen
    // (page.js), and the browser scales it without smoothing.
    window_ = SDL_CreateWindow("Marrowgate", 0, 0, 320, 480, 0);
    if (!window_) {
        Log("Web: cannot open the canvas: %s", SDL_GetError());
        return false;
    }
    presenter_ = front::WindowPresenter::create(window_);
    if (!presenter_) {
        Log("Web: cannot draw on the canvas: %s", SDL_GetError());
        return false;
    }
    renderer_.reset(Renderer::createSoftware());
    if (!renderer_) return false;
    refreshMapping();
    if (auto mixer = CreateMixerAudioEngine()) SetAudioEngine(std::move(mixer));

    Director& director = Director::instance();
    director.setRenderer(renderer_.get());
    director.setAnimationInterval(kStep);
    overlay_ = front::DesktopOverlay::create();

    std::string error;
    front::GameHooks& hooks = front::CurrentGameHooks();
    front::StartRequest request;
    if (options.stepped && options.room >= 0) {
        request.kind = front::StartRequest::Kind::Room;
        request.room = options.room;
    }
    if (!hooks.start || !hooks.start(request, error)) {
        Log("Web: the game did not start: %s", error.c_str());
        return false;
    }
    // No sensor until the browser sends a reading: a page without one (or whose permission was
    // refused) moves the phone by the on-screen pad, unless the player chose otherwise.
    if (GameAppBase* app = GameAppBase::shared()) app->SetMotionSensorUsable(false);
    // Events reach SDL's queue from the page's handlers; while the page rests the watch wakes it.
    if (!stepped_) SDL_AddEventWatch(&WebProgram::watchEvent, this);
    loop_.restart();
    return true;
}

void WebProgram::setMotion(const Acceleration& sample) {
    if (!motion_)
        if (GameAppBase* app = GameAppBase::shared()) app->SetMotionSensorUsable(true);
    motion_ = sample;
    if (resting_ && (std::abs(sample.x - restMotion_.x) > kMotionWake ||
                     std::abs(sample.y - restMotion_.y) > kMotionWake ||
                     std::abs(sample.z - restMotion_.z) > kMotionWake))
        wake();
}

bool WebProgram::matters(const SDL_Event& e) const {
    // SDL marks the end of each poll with an event of its own; the mouse moving with no button down
    // is nothing the game sees.
    if (e.type == SDL_POLLSENTINEL) return false;
    return e.type != SDL_MOUSEMOTION || touches_.mouseDown();
}

int WebProgram::watchEvent(void* program, SDL_Event* e) {
    auto* self = static_cast<WebProgram*>(program);
    if (self->matters(*e)) self->wake();
    return 1;
}

void WebProgram::rest(double seconds) {
    if (resting_) return;
    resting_ = true;
    ++counts_.rests;
    restedAt_ = emscripten_get_now() / 1000.0;
    restPlanned_ = seconds;
    restMotion_ = motion_.value_or(Acceleration{});
    emscripten_pause_main_loop();
    if (seconds >= 0) restTimer_ = emscripten_set_timeout(&WebProgram::onRestTimer, seconds * 1000.0, this);
}

void WebProgram::onRestTimer(void* program) {
    auto* self = static_cast<WebProgram*>(program);
    self->restTimer_ = 0;
    self->resume();
}

void WebProgram::resume() {
    if (!resting_) return;
    resting_ = false;
    if (restTimer_) emscripten_clear_timeout(restTimer_);
    restTimer_ = 0;
    // The steps slept through were quiet: they all run at the next frame, so the game's timers keep
    // to the clock. A hidden page's time away is not caught up (enterForeground).
    const double away = emscripten_get_now() / 1000.0 - restedAt_;
    if (restPlanned_ >= 0 && away <= restPlanned_ + kLateWake) loop_.catchUp();
    emscripten_resume_main_loop();
}

front::FrameLoop::Host WebProgram::loopHost() {
    front::FrameLoop::Host host;
    host.motion = [this](float dt) {
        // The keys keep their own clock (a shake) even while the device's sensor has the say.
        const Acceleration keys = tilt_.sample(dt);
        return motion_ ? *motion_ : keys;
    };
    host.beforeStep = [this](float dt) {
        // Stepped, each step comes after the input that has arrived, as a player's frames would.
        if (stepped_) pollEvents();
        if (overlay_) overlay_->setNotices(front::HostNoticeLines(dt));
    };
    host.present = [this] { present(); };
    return host;
}

void WebProgram::refreshMapping() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    presenter_->outputSize(ow, oh);
    mapping_.setSizes(ww, wh, ow, oh);
    presenter_->invalidate();
    idle_.wake();
}

void WebProgram::enterBackground() {
    if (background_) return;
    background_ = true;
    touches_.releaseAll();
    tilt_.releaseAll();
    Director::instance().stopAnimation();
    Audio().pauseAll();
    if (front::CurrentGameHooks().didEnterBackground) front::CurrentGameHooks().didEnterBackground();
}

void WebProgram::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (front::CurrentGameHooks().willEnterForeground) front::CurrentGameHooks().willEnterForeground();
    Audio().resumeAll();
    Director::instance().startAnimation();
    loop_.restart();
}

void WebProgram::handleKey(const SDL_KeyboardEvent& key, bool down) {
    const SDL_Keycode code = key.keysym.sym;
    if (front::SendKeyToEditBox(code, down, key.repeat)) return;
    const std::optional<front::KeyAction> action = keys_.actionFor(code);
    if (!action || front::ApplyTiltAction(tilt_, *action, down)) return;
    // The page has no full screen or help keys of its own: the browser has those.
    if (*action == front::KeyAction::Back && down && !key.repeat) Director::instance().handleBackKey();
    if (*action == front::KeyAction::Menu && down && !key.repeat) Director::instance().handleMenuKey();
}

void WebProgram::handleEvent(const SDL_Event& e) {
    // Whatever arrives may change the screen in the coming frames.
    if (matters(e)) idle_.wake();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN) enterBackground();
        if (e.window.event == SDL_WINDOWEVENT_SHOWN) enterForeground();
        if (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            refreshMapping();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.key, e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        if (TextEditBox* box = TextEditBox::active()) box->handleTextInput(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        bool inside = false;
        const Vec2 ui = mapping_.windowToUi(float(e.button.x), float(e.button.y), &inside);
        if (!inside || e.button.button != SDL_BUTTON_LEFT) break;
        if (TextEditBox* box = TextEditBox::active(); box && box->handleTouchBegan(ui)) break;
        touches_.mouseDown(ui);
        break;
    }
    case SDL_MOUSEMOTION:
        if (touches_.mouseDown())
            touches_.mouseMove(mapping_.windowToUi(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            touches_.mouseUp(mapping_.windowToUi(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        bool inside = false;
        const Vec2 ui = mapping_.windowToUi(e.tfinger.x * float(ww), e.tfinger.y * float(wh), &inside);
        const int64_t finger = int64_t(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            TextEditBox* box = TextEditBox::active();
            if (inside && !(box && box->handleTouchBegan(ui))) touches_.fingerDown(finger, ui);
        } else if (e.type == SDL_FINGERMOTION) {
            touches_.fingerMove(finger, ui);
        } else {
            touches_.fingerUp(finger, ui);
        }
        break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // WebGL lost its context: only the canvas's own texture lived on it, the game's are in the
        // software renderer.
        presenter_->handleDeviceReset();
        break;
    default:
        break;
    }
}

void WebProgram::present() {
    syncTextField();
    ++counts_.drawn;
    Director::instance().drawScene(*renderer_, overlay_.get());
    const Rect screen = mapping_.screenInOutput();
    const SDL_Rect at{int(screen.origin.x), int(screen.origin.y), int(screen.size.width),
                      int(screen.size.height)};
    const bool changed = presenter_->present(*renderer_->frameSurface(), at);
    if (changed) ++counts_.changed;
    idle_.drawn(changed);
    EM_ASM({
        if (Module.mgOnFrame) Module.mgOnFrame();
    });
}

// A phone shows its keyboard only for a focused field of the page: while an edit box is open the page
// focuses a field of its own and hands its typing to the box (mg_web_text, mg_web_text_key).
void WebProgram::syncTextField() {
    const bool open = TextEditBox::active() != nullptr;
    if (open == textField_) return;
    textField_ = open;
    EM_ASM(
        {
            if (Module.mgTextField) Module.mgTextField($0);
        },
        open ? 1 : 0);
}

void WebProgram::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void WebProgram::frame() {
    if (stepped_) return;
    ++counts_.frames;
    pollEvents();
    // Hidden, the page runs nothing until it is shown again.
    if (background_) {
        rest(-1);
        return;
    }
    loop_.tick(emscripten_get_now() / 1000.0);
    // Still, with nothing the engine knows of due: no frames until the engine's next timer, the
    // watch interval or whatever wakes the page first. A page still changing need not ask.
    if (!idle_.idle()) return;
    const double sleep = idle_.sleepSeconds(loop_.quietTime(), kStep);
    if (sleep > 0) rest(sleep);
}

void WebProgram::step(int count) {
    loop_.step(count);
}

} // namespace

bool RunGame(const PageOptions& options) {
    static WebProgram program;
    // The CJK font is not in the page's start: a text that needs it asks the page for it, which calls
    // mg_web_fonts_changed once it is there.
    LabelTTF::setMissingGlyphHandler([](uint32_t codepoint) {
        EM_ASM(
            {
                if (Module.mgNeedFont) Module.mgNeedFont($0);
            },
            codepoint);
    });
    if (!program.start(options)) return false;
    g_program = &program;
    emscripten_set_main_loop([] { g_program->frame(); }, 0, false);
    return true;
}

} // namespace web

// Typing in the page's text field, for the open edit box.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_text(const char* utf8) {
    if (eng::TextEditBox* box = eng::TextEditBox::active()) box->handleTextInput(utf8);
    if (web::g_program) web::g_program->wake();
}

// 0 Return, 1 Backspace, 2 Escape in the page's text field.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_text_key(int key) {
    eng::TextEditBox* box = eng::TextEditBox::active();
    if (!box) return;
    static constexpr eng::TextEditBox::Key kKeys[] = {
        eng::TextEditBox::Key::Return, eng::TextEditBox::Key::Backspace, eng::TextEditBox::Key::Escape};
    if (key >= 0 && key < 3) box->handleKey(kKeys[key]);
    if (web::g_program) web::g_program->wake();
}

// Does nothing unless the game has started in stepped mode, where frame() stays idle and cannot
// add steps of its own.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_step(int count) {
    if (web::g_program && web::g_program->stepped()) web::g_program->step(count);
}

// The page's network handed the game an event (host/web/net-library.js), or anything else the game
// must see arrived outside SDL's events: a resting page runs frames again.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_wake() {
    if (web::g_program) web::g_program->wake();
}

// What the page's loop has done since the start: 0 calls of its frame, 1 frames drawn, 2 of them
// showing something new, 3 rests begun, 4 the game's steps.
extern "C" EMSCRIPTEN_KEEPALIVE double mg_web_loop_count(int which) {
    if (!web::g_program) return 0;
    const auto& counts = web::g_program->counts();
    const unsigned long values[] = {counts.frames, counts.drawn, counts.changed, counts.rests,
                                    eng::Director::instance().frameCount()};
    return which >= 0 && which < 5 ? double(values[which]) : 0;
}

// The page wrote a font file the game had not found before (the Japanese font, after the start).
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_fonts_changed() {
    eng::LabelTTF::forgetFontLookups();
    if (web::g_program) web::g_program->wake();
}

// The page's motion listener: accelerationIncludingGravity in m/s^2 and the screen's orientation angle.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_motion(double ax, double ay, double az, int orientationAngle) {
    // Only stores the sample. The next step reads it, so of several samples between two steps the
    // last one counts.
    if (web::g_program) web::g_program->setMotion(web::MotionToGameSample(ax, ay, az, orientationAngle));
}
