#include "host/web/WebProgram.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextEditBox.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "front/DesktopOverlay.h"
#include "front/DesktopTouches.h"
#include "front/GameBinding.h"
#include "front/GameHooks.h"
#include "front/ScriptRunner.h"
#include "front/TiltInput.h"
#include "front/TouchDispatch.h"
#include "front/ViewMapping.h"
#include "host/web/MotionAxes.h"
#include "host/web/WebHost.h"

#include <SDL.h>
#include <algorithm>
#include <emscripten.h>
#include <memory>
#include <optional>

namespace web {
namespace {

using front::TiltInput;
using front::TouchPhase;
using namespace eng;

constexpr double kStep = 1.0 / 60.0;
// A hitch (or a tab coming back) never fast-forwards the game by more than this many steps.
constexpr int kMaxCatchUpSteps = 4;

class WebProgram {
public:
    bool start(const PageOptions& options);
    void frame();
    // Runs count steps of 1/60 s (each after the input that has arrived) and draws the last.
    void step(int count);
    bool stepped() const { return stepped_; }
    void setMotion(const Acceleration& sample) { motion_ = sample; }

private:
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void deliverTouch(TouchPhase phase, int id, const Vec2& ui);
    void enterBackground();
    void enterForeground();
    void refreshMapping();
    void draw();
    void advance();

    SDL_Window* window_ = nullptr; // lives as long as the page
    std::unique_ptr<Renderer> renderer_;
    front::ViewMapping mapping_;
    front::DesktopTouches touches_{[this](TouchPhase p, int id, const Vec2& ui) { deliverTouch(p, id, ui); }};
    TiltInput tilt_;
    std::optional<Acceleration> motion_; // the device's latest sample, once it has sent one
    RefPtr<front::DesktopOverlay> overlay_;
    bool background_ = false;
    bool stepped_ = false;
    bool textField_ = false; // the page's own text field is focused for the open edit box
    double last_ = 0, accumulator_ = 0;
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

    // The page's style sizes the canvas; SDL follows it (and the screen's pixel density) on resizes.
    window_ = SDL_CreateWindow("Marrowgate", 0, 0, 320, 480, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log("Web: cannot open the canvas: %s", SDL_GetError());
        return false;
    }
    renderer_.reset(Renderer::createForWindow(window_, true));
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
    last_ = emscripten_get_now() / 1000.0;
    return true;
}

void WebProgram::refreshMapping() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_->sdl(), &ow, &oh);
    mapping_.setSizes(ww, wh, ow, oh);
}

void WebProgram::deliverTouch(TouchPhase phase, int id, const Vec2& ui) {
    DispatchTouches(phase, {{id, ui}});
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
    last_ = emscripten_get_now() / 1000.0;
    accumulator_ = 0;
}

void WebProgram::handleKey(const SDL_KeyboardEvent& key, bool down) {
    if (TextEditBox* box = TextEditBox::active()) {
        if (!down) return;
        const SDL_Keycode code = key.keysym.sym;
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) box->handleKey(TextEditBox::Key::Return);
        if (code == SDLK_BACKSPACE) box->handleKey(TextEditBox::Key::Backspace);
        if (code == SDLK_ESCAPE && !key.repeat) box->handleKey(TextEditBox::Key::Escape);
        return;
    }
    switch (key.keysym.sym) {
    case SDLK_LEFT:
        tilt_.setKey(TiltInput::Key::Left, down);
        break;
    case SDLK_RIGHT:
        tilt_.setKey(TiltInput::Key::Right, down);
        break;
    case SDLK_UP:
        tilt_.setKey(TiltInput::Key::Up, down);
        break;
    case SDLK_DOWN:
        tilt_.setKey(TiltInput::Key::Down, down);
        break;
    case SDLK_u:
        tilt_.setKey(TiltInput::Key::UpsideDown, down);
        break;
    case SDLK_s:
        tilt_.setKey(TiltInput::Key::Shake, down);
        break;
    case SDLK_ESCAPE:
        if (down && !key.repeat) Director::instance().handleBackKey();
        break;
    default:
        break;
    }
}

void WebProgram::handleEvent(const SDL_Event& e) {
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
        // WebGL lost its context: the textures are made again from their files.
        renderer_->handleDeviceReset();
        if (front::CurrentGameHooks().texturesReloaded) front::CurrentGameHooks().texturesReloaded();
        break;
    default:
        break;
    }
}

void WebProgram::draw() {
    Director::instance().drawScene(*renderer_, overlay_.get());
}

void WebProgram::advance() {
    Director& director = Director::instance();
    const Acceleration keys = tilt_.sample(kStep);
    director.handleAcceleration(motion_ ? *motion_ : keys);
    director.mainLoop(float(kStep), false);
    if (overlay_) overlay_->setNotices(front::HostNoticeLines(float(kStep)));
    // A phone shows its keyboard only for a focused field of the page: while an edit box is open the
    // page focuses a field of its own and hands its typing to the box (mg_web_text, mg_web_text_key).
    const bool open = TextEditBox::active() != nullptr;
    if (open != textField_) {
        textField_ = open;
        EM_ASM(
            {
                if (Module.mgTextField) Module.mgTextField($0);
            },
            open ? 1 : 0);
    }
}

void WebProgram::frame() {
    if (stepped_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (background_) return;
    const double now = emscripten_get_now() / 1000.0;
    accumulator_ = std::min(accumulator_ + (now - last_), kMaxCatchUpSteps * kStep);
    last_ = now;
    int steps = 0;
    for (; accumulator_ >= kStep; accumulator_ -= kStep, ++steps) advance();
    if (steps > 0) {
        draw();
        EM_ASM({
            if (Module.mgOnFrame) Module.mgOnFrame();
        });
    }
}

void WebProgram::step(int count) {
    for (int i = 0; i < count; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(e);
        advance();
    }
    draw();
    EM_ASM({
        if (Module.mgOnFrame) Module.mgOnFrame();
    });
}

} // namespace

bool RunGame(const PageOptions& options) {
    static WebProgram program;
    if (!program.start(options)) return false;
    g_program = &program;
    emscripten_set_main_loop([] { g_program->frame(); }, 0, false);
    return true;
}

} // namespace web

// Typing in the page's text field, for the open edit box.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_text(const char* utf8) {
    if (eng::TextEditBox* box = eng::TextEditBox::active()) box->handleTextInput(utf8);
}

// 0 Return, 1 Backspace, 2 Escape in the page's text field.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_text_key(int key) {
    eng::TextEditBox* box = eng::TextEditBox::active();
    if (!box) return;
    static constexpr eng::TextEditBox::Key kKeys[] = {
        eng::TextEditBox::Key::Return, eng::TextEditBox::Key::Backspace, eng::TextEditBox::Key::Escape};
    if (key >= 0 && key < 3) box->handleKey(kKeys[key]);
}

extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_step(int count) {
    if (web::g_program && web::g_program->stepped()) web::g_program->step(count);
}

// The page's motion listener: accelerationIncludingGravity in m/s^2 and the screen's orientation angle.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_motion(double ax, double ay, double az, int orientationAngle) {
    if (web::g_program) web::g_program->setMotion(web::MotionToGameSample(ax, ay, az, orientationAngle));
}
