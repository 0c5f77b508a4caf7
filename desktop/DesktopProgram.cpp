/*
 * Runs the game in an SDL window from start-up to teardown, on one thread's event loop. SDL events
 * are sorted by kind and turned into touches, tilt, text or key actions, with the open help screen
 * and an open edit box getting their turn before the game. The frame loop then calls back for tilt
 * samples, for per-step upkeep and for drawing, which goes through a software renderer to the
 * window. Losing focus or opening the help stops the game's steps while events are still read.
 * Start-up and teardown both depend on their order.
 */
#include "desktop/DesktopProgram.h"

#include "desktop/DesktopControllers.h"
#include "desktop/DisplayCheck.h"
#include "desktop/FullscreenSwitch.h"
#include "desktop/QuietStderr.h"
#include "desktop/WindowPrefs.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextEditBox.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "front/AssetLocation.h"
#include "front/BackKey.h"
#include "front/ControllerPointer.h"
#include "front/DemoHooks.h"
#include "front/DesktopOverlay.h"
#include "front/DesktopTexts.h"
#include "front/DesktopTouches.h"
#include "front/FrameLoop.h"
#include "front/GameBinding.h"
#include "front/GameHooks.h"
#include "front/KeyActions.h"
#include "front/KeyMap.h"
#include "front/ScriptRunner.h"
#include "front/TiltInput.h"
#include "front/TouchDispatch.h"
#include "front/ViewMapping.h"
#include "front/WindowPresenter.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace desktop {

using namespace front;

using namespace eng;

// An environment variable that is set but empty counts as unset. With no usable HOME either, the
// path is relative to the current directory.
std::string DesktopWritableDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/marrowgate";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/marrowgate";
}

namespace {

constexpr double kStep = 1.0 / 60.0;

// A line for the player, shown whether or not the engine's log is on.
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 511 characters is cut off. The line break is added here, so formats carry none.
void Tell(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
}

struct SdlWindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Meant for one run(). openWindow() creates the window, presenter, renderer and fullscreen switch,
// and the normal end of run() releases them by hand in an order of its own, so the destructors
// then find nothing left to free.
class DesktopProgram {
public:
    // The preferences get their real path in run(), once the writable directory is set. The
    // options are kept by reference and must outlive this object.
    explicit DesktopProgram(const CommandLine& options) : options_(options), prefs_("") {}
    int run();

private:
    bool openWindow();
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void handleWindowEvent(const SDL_WindowEvent& e);
    void handleAction(KeyAction action, bool down, bool repeat);
    void pressBack();
    void toggleHelp();
    void quit();
    bool helpShown() const { return overlay_ && overlay_->isHelpShown(); }
    void deliverPointerTouch(TouchPhase phase, const Vec2& ui);
    bool touchTakenByEditBox(const Vec2& ui);
    void toggleFullscreen();
    void enterBackground();
    void enterForeground();
    void refreshMapping();
    void draw();
    void reportShownScene(GameHooks& hooks);
    Vec2 mouseToUi(int x, int y, bool* inside = nullptr) const {
        return mapping_.windowToUi(float(x), float(y), inside);
    }

    const CommandLine& options_;
    WindowPrefs prefs_;
    std::unique_ptr<SDL_Window, SdlWindowDeleter> window_;
    std::unique_ptr<FullscreenSwitch> fullscreen_;
    std::unique_ptr<WindowPresenter> presenter_;
    std::unique_ptr<Renderer> renderer_;
    ViewMapping mapping_;
    DesktopTouches touches_;
    TiltInput tilt_;
    KeyMap keys_ = KeyMap::Defaults();
    ControllerPointer pointer_{Size(ViewMapping::kDesignWidth, ViewMapping::kDesignHeight),
                               [this](TouchPhase p, int, const Vec2& ui) { deliverPointerTouch(p, ui); }};
    // Decided when a pointer touch begins and kept until the next one begins, so the moves and the
    // end follow the same route as the start.
    bool pointerTouchSwallowed_ = false; // its touch began on an open edit box
    // Holds references to tilt_ and pointer_, so it is declared after them and destroyed before
    // them.
    DesktopControllers controllers_{tilt_, pointer_, [this] { pressBack(); }};
    RefPtr<DesktopOverlay> overlay_;
    bool controllersStarted_ = false;
    bool background_ = false;
    bool quit_ = false;
    BackKey backKey_;
    const Scene* shownScene_ = nullptr; // compared only, never dereferenced
};

constexpr float kHelpHintSeconds = 5;

bool DesktopProgram::openWindow() {
    // A window of the largest whole scale that fits the screen's usable area.
    int scale = 2;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // The whole scale that fits both ways, after keeping 40 and 60 units free. A usable area
        // of 1920 by 1040 gives min(5, 2) = 2, a window of 640 by 960. A very small area gives 0,
        // which is raised to 1; if SDL cannot tell the area, 2 stays.
        const int fit = std::min((usable.w - 40) / 320, (usable.h - 60) / 480);
        scale = std::max(1, fit);
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_.reset(SDL_CreateWindow("Marrowgate", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                   480 * scale, flags));
    if (!window_) {
        Tell("marrowgate: cannot open a window: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), 160, 240);
    presenter_ = WindowPresenter::create(window_.get());
    if (!presenter_) {
        Tell("marrowgate: cannot draw in the window: %s", SDL_GetError());
        return false;
    }
    // The game draws off screen with the software renderer; the presenter shows what changed.
    renderer_.reset(Renderer::createSoftware());
    if (!renderer_) return false;
    // After the window's renderer: making a GL renderer can make the window anew at its first position.
    fullscreen_ = std::make_unique<FullscreenSwitch>(window_.get());
    fullscreen_->set(prefs_.fullscreen);
    refreshMapping();
    return true;
}

// Mouse positions come in window units while drawing uses output pixels, and the two differ on
// high-density displays, so the mapping needs both sizes. The presenter is invalidated because an
// unchanged game frame must still be drawn again at its new place.
void DesktopProgram::refreshMapping() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    presenter_->outputSize(ow, oh);
    mapping_.setSizes(ww, wh, ow, oh);
    presenter_->invalidate();
}

// Takes the controller pointer's touches. A press that closes the help or goes to the edit box is
// swallowed whole: its later moves and end are dropped too, so the game never gets the end of a
// touch it did not see begin.
void DesktopProgram::deliverPointerTouch(TouchPhase phase, const Vec2& ui) {
    // Like a click, a pointer press closes the controls overlay and goes no further.
    if (phase == TouchPhase::Began) {
        const bool closesHelp = helpShown();
        if (closesHelp) toggleHelp();
        pointerTouchSwallowed_ = closesHelp || touchTakenByEditBox(ui);
    }
    if (!pointerTouchSwallowed_) DispatchTouch(phase, ControllerPointer::kTouchId, ui);
}

// While an edit box is open, a touch beginning anywhere belongs to it (outside the field it ends
// editing) and never reaches the game.
bool DesktopProgram::touchTakenByEditBox(const Vec2& ui) {
    TextEditBox* box = TextEditBox::active();
    return box && box->handleTouchBegan(ui);
}

// The switch happens even if the choice cannot be saved. The mapping is refreshed at once instead
// of waiting for the window's size event.
void DesktopProgram::toggleFullscreen() {
    prefs_.fullscreen = !prefs_.fullscreen;
    fullscreen_->set(prefs_.fullscreen);
    if (!prefs_.save()) Log("Desktop: cannot remember the window state");
    refreshMapping();
}

// Losing focus and being minimized can both be reported for one departure; the flag makes the
// second call do nothing. Held input is let go first, since its release may happen while another
// window has the focus, and while the game is still running to receive it. The installed hook
// takes precedence over the Application object.
void DesktopProgram::enterBackground() {
    if (background_) return;
    background_ = true;
    Log("Desktop: paused in the background");
    touches_.releaseAll();
    tilt_.releaseAll();
    pointer_.releaseAll();
    Director::instance().stopAnimation();
    Audio().pauseAll();
    GameHooks& hooks = CurrentGameHooks();
    if (hooks.didEnterBackground)
        hooks.didEnterBackground();
    else if (Application* app = Application::getInstance())
        app->applicationDidEnterBackground();
}

// Undoes enterBackground() in reverse: the game is told first, then the sound resumes, then the
// director's animation.
void DesktopProgram::enterForeground() {
    if (!background_) return;
    background_ = false;
    Log("Desktop: resumed in the foreground");
    GameHooks& hooks = CurrentGameHooks();
    if (hooks.willEnterForeground)
        hooks.willEnterForeground();
    else if (Application* app = Application::getInstance())
        app->applicationWillEnterForeground();
    Audio().resumeAll();
    Director::instance().startAnimation();
}

void DesktopProgram::handleKey(const SDL_KeyboardEvent& key, bool down) {
    const SDL_Keycode code = key.keysym.sym;
    const std::optional<KeyAction> action = keys_.actionFor(code);
    const bool altEnter = (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
    // Quitting, full screen and help are tested before the edit box, so they work while text is
    // being typed. Only a first press counts here; their repeats and releases fall through and end
    // in handleAction(), which ignores them.
    if (down && !key.repeat && code == SDLK_q && (key.keysym.mod & KMOD_CTRL)) {
        quit();
        return;
    }
    if (down && !key.repeat && (altEnter || action == KeyAction::Fullscreen || action == KeyAction::Help)) {
        // The dereference is sound: without Alt+Enter, this branch is reached only when action
        // holds Fullscreen or Help.
        handleAction(altEnter ? KeyAction::Fullscreen : *action, down, false);
        return;
    }
    // An open edit box has the keyboard: no tilt, no back key.
    if (SendKeyToEditBox(code, down, key.repeat)) return;
    if (action) handleAction(*action, down, key.repeat);
}

// The controls overlay is the topmost thing open: back closes it first.
void DesktopProgram::pressBack() {
    if (helpShown())
        toggleHelp();
    else if (PressBackKey(backKey_))
        quit_ = true;
}

// Releases the touches on closing as well as on opening, so no drag begun on one side of the
// switch carries on to the other.
void DesktopProgram::toggleHelp() {
    if (!overlay_) return;
    overlay_->toggleHelp();
    touches_.releaseAll();
}

// Saves first: the window's close button, Ctrl+Q and the back key's second press on the title.
void DesktopProgram::quit() {
    PrepareToQuit();
    quit_ = true;
}

void DesktopProgram::handleAction(KeyAction action, bool down, bool repeat) {
    // Tilt actions get both presses and releases, because a tilt lasts as long as its key is held.
    // The others act once per press: holding the fullscreen key sends repeats, for which pressed
    // is false, so the window does not flicker between modes.
    const bool pressed = down && !repeat;
    if (ApplyTiltAction(tilt_, action, down)) return;
    switch (action) {
    case KeyAction::Back:
        if (pressed) pressBack();
        break;
    case KeyAction::Menu:
        if (pressed) Director::instance().handleMenuKey();
        break;
    case KeyAction::Fullscreen:
        if (pressed) toggleFullscreen();
        break;
    case KeyAction::Help:
        if (pressed) toggleHelp();
        break;
    default:
        break;
    }
}

void DesktopProgram::handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        enterForeground();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    // One resize may send both events. refreshMapping() only reads the current sizes again, so a
    // second run does no harm.
    case SDL_WINDOWEVENT_RESIZED:
        refreshMapping();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Uncovered: what the window held may be gone, and an unchanged frame would not be shown.
        presenter_->invalidate();
        break;
    default:
        break;
    }
}

void DesktopProgram::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.key, e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        if (TextEditBox* box = TextEditBox::active()) box->handleTextInput(e.text.text);
        break;
    case SDL_TEXTEDITING:
        if (TextEditBox* box = TextEditBox::active()) box->handleTextEditing(e.edit.text, e.edit.start);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        // The help is tested before the inside flag, so a click on the bars beside the picture
        // closes it too. With the help closed, a press on the bars is dropped before the edit box
        // hears of it.
        bool inside = false;
        const Vec2 ui = mouseToUi(e.button.x, e.button.y, &inside);
        // The controls overlay takes the clicks while it is open: one closes it.
        if (helpShown()) {
            toggleHelp();
            break;
        }
        if (!inside || touchTakenByEditBox(ui)) break;
        if (e.button.button == SDL_BUTTON_LEFT) touches_.mouseDown(ui);
        if (e.button.button == SDL_BUTTON_RIGHT) touches_.rightClick(ui);
        break;
    }
    case SDL_MOUSEMOTION:
        // No inside test here or on release: a drag that leaves the picture goes on and still gets
        // its end.
        if (touches_.mouseDown()) touches_.mouseMove(mouseToUi(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // Releasing the right button does nothing, as the press alone pins or lifts a finger.
        if (e.button.button == SDL_BUTTON_LEFT) touches_.mouseUp(mouseToUi(e.button.x, e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are scaled to window
        // units to share the mouse's mapping: 0.5 in a window 640 wide is 320.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_.get(), &ww, &wh);
        bool inside = false;
        const Vec2 ui = mapping_.windowToUi(e.tfinger.x * float(ww), e.tfinger.y * float(wh), &inside);
        if (e.type == SDL_FINGERDOWN) {
            if (helpShown())
                toggleHelp();
            else if (inside && !touchTakenByEditBox(ui))
                touches_.fingerDown(int64_t(e.tfinger.fingerId), ui);
        } else if (e.type == SDL_FINGERMOTION) {
            // Moves and lifts pass whatever is open and wherever they fall, so a touch the game
            // already has can finish.
            touches_.fingerMove(int64_t(e.tfinger.fingerId), ui);
        } else {
            touches_.fingerUp(int64_t(e.tfinger.fingerId), ui);
        }
        break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // Only the window's own texture lives on its device: the game's are in the software renderer.
        presenter_->handleDeviceReset();
        break;
    default:
        controllers_.handleEvent(e);
        break;
    }
}

// Once a new scene takes touches the log says so (--verbose), for whoever drives the window from
// outside: the window tests wait for it before they click.
void DesktopProgram::reportShownScene(GameHooks& hooks) {
    Scene* running = Director::instance().getRunningScene();
    // A scene that does not take touches yet is left unrecorded, so the test is repeated at the
    // next step until it does. Each change of scene is thus logged once, when it is ready for
    // input.
    if (running == shownScene_ || !hooks.sceneName || !hooks.takesTouches || !hooks.takesTouches()) return;
    shownScene_ = running;
    Log("Desktop: showing %s", hooks.sceneName(running).c_str());
}

void DesktopProgram::draw() {
    Director::instance().drawScene(*renderer_, overlay_.get());
    const Rect screen = mapping_.screenInOutput();
    const SDL_Rect at{int(screen.origin.x), int(screen.origin.y), int(screen.size.width),
                      int(screen.size.height)};
    presenter_->present(*renderer_->frameSurface(), at);
}

int DesktopProgram::run() {
    // Set before SDL starts. Without the first two, one finger could arrive as finger and mouse
    // events both and touch twice. The third keeps pixels sharp when the picture is enlarged, and
    // must be in place before textures are made.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const DisplayEnvironment display = DisplayEnvironment::FromProcess();
    if (!DisplayAvailable(display)) {
        Tell("%s", NoDisplayMessage());
        return 1;
    }
    bool started = false;
    {
        // Silences the libraries' own output during SDL_Init unless verbose was asked for. The
        // block ends before any Tell(), which writes to the same stream.
        QuietStderr quiet(!options_.verbose);
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!started) {
        // If the player named a driver, the message gives its name and SDL's reason; otherwise the
        // failure is reported as a missing display.
        if (display.videoDriverAsked.empty())
            Tell("%s", NoDisplayMessage());
        else
            Tell("marrowgate: cannot start the video driver \"%s\": %s", display.videoDriverAsked.c_str(),
                 SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!VideoDriverUsable(display, driver ? driver : "")) {
        Tell("%s", NoDisplayMessage());
        SDL_Quit();
        return 1;
    }
    FileUtils& files = FileUtils::instance();
    files.setWritablePath(DesktopWritableDirectory());
    const std::string assets = ChooseAssetDirectory(options_.assetDir);
    if (assets.empty()) {
        SDL_Quit();
        return 1;
    }
    files.setResourceDirectory(assets);
    // Must come after setWritablePath() and before openWindow(), which reads prefs_.fullscreen. A
    // choice on the command line then replaces the loaded value for the same reason.
    prefs_ = WindowPrefs(files.getWritablePath() + WindowPrefs::kFileName);
    prefs_.load();
    std::vector<std::string> keyProblems;
    keys_ = KeyMap::LoadOrCreate(DesktopConfigDirectory() + "/" + KeyMap::kFileName, keyProblems);
    for (const std::string& problem : keyProblems) Tell("%s (ignored)", problem.c_str());
    if (options_.fullscreen) prefs_.fullscreen = *options_.fullscreen;

    if (!openWindow()) {
        SDL_Quit();
        return 1;
    }
    // The lambda reads mapping_ at each call, so the text input area follows later resizes.
    TextEditBox::setTextInputRectMapper([this](const Rect& ui) { return mapping_.uiToWindow(ui); });
    // The mixer library and the device open after the first frame (or at the first effect before it).
    SetAudioEngine(CreateDeferredMixerAudioEngine());

    Director& director = Director::instance();
    // The director gets a bare pointer while renderer_ keeps ownership, so every exit from here on
    // clears it before the renderer is destroyed.
    director.setRenderer(renderer_.get());
    director.setAnimationInterval(kStep);
    overlay_ = DesktopOverlay::create(keys_);

    GameHooks& hooks = CurrentGameHooks();
    std::string error;
    if (options_.demo) {
        ShowDemoScene();
    } else if (!hooks.start || !hooks.start(StartRequest{}, error)) {
        Tell("marrowgate: the game did not start: %s", error.c_str());
        director.setRenderer(nullptr);
        SDL_Quit();
        return 1;
    }

    const double frequency = double(SDL_GetPerformanceFrequency());
    const auto now = [frequency] { return double(SDL_GetPerformanceCounter()) / frequency; };
    FrameLoop::Host host;
    host.motion = [this](float dt) { return tilt_.sample(dt); };
    // Runs ahead of each logic step. The pointer moves before the overlay is given its position,
    // so the drawn pointer is not a step behind.
    host.beforeStep = [this, &hooks](float dt) {
        reportShownScene(hooks);
        pointer_.step(dt);
        backKey_.tick(dt);
        if (overlay_) {
            overlay_->setPinnedPoints(touches_.pinnedPoints());
            overlay_->setNotices(HostNoticeLines(dt));
            overlay_->setHowtoShown(hooks.sceneName &&
                                    hooks.sceneName(Director::instance().getEnteringScene()) == "howto");
            overlay_->setPointer(controllers_.any(), pointer_.point(), pointer_.pressed());
        }
    };
    host.present = [this] { draw(); };
    FrameLoop loop(std::move(host));
    if (!prefs_.helpHintSeen) {
        // The first launch on this machine: where the controls are.
        if (hooks.showNotice) hooks.showNotice(Text(texts::kHelpHint), kHelpHintSeconds);
        // Marked as seen even if no hook could show the notice, so later launches do not try
        // again.
        prefs_.helpHintSeen = true;
        if (!prefs_.save()) Log("Desktop: cannot remember the window state");
    }
    // Begins timing here, so that the time spent starting up is not made up for with extra steps.
    loop.restart();
    while (!quit_ && !director.isEnded()) {
        SDL_Event e;
        if (background_) {
            // Nothing to draw in the background: sleep until something happens.
            if (SDL_WaitEventTimeout(&e, 100)) handleEvent(e);
            loop.restart();
        }
        while (SDL_PollEvent(&e)) handleEvent(e);
        if (background_) continue;

        if (helpShown()) {
            // The controls overlay pauses the game: nothing moves, the clocks stand still.
            loop.restart();
            if (overlay_) {
                overlay_->setPinnedPoints(touches_.pinnedPoints());
                // Zero elapsed time, so the notices stay up but do not age while the game is
                // paused.
                overlay_->setNotices(HostNoticeLines(0));
            }
            draw();
            SDL_Delay(Uint32(kStep * 1000));
            continue;
        }
        if (loop.tick(now()) == 0) {
            // No step was due. The sleep ends a little early, and the fraction is cut: 5.2 ms left
            // gives 4.7, so a delay of 4. With 0.3 ms left the delay is 0 and the loop simply goes
            // round again.
            SDL_Delay(Uint32(std::max(0.0, loop.secondsUntilNextStep() * 1000.0 - 0.5)));
            continue;
        }
        if (!controllersStarted_) {
            // Off the first frame's path: finding controllers can take a while on some systems, and
            // the sound comes after the first frame too.
            controllersStarted_ = true;
            // A failure is only logged, and play goes on with the other inputs. Controller events
            // reach controllers_ through the default case of handleEvent().
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
                Log("Desktop: no game controller support: %s", SDL_GetError());
            bool sound = false;
            {
                QuietStderr quiet(!options_.verbose);
                sound = eng::Audio().openDevice();
            }
            if (!sound) Tell("no audio device: playing silent");
        }
    }

    // The save is written: the window and the sound go at once. What the teardown below may wait for
    // (a request still in flight, a connection's time-out, the mixer closing) then happens unseen.
    const auto leaving = std::chrono::steady_clock::now();
    if (window_) SDL_HideWindow(window_.get());
    eng::Audio().stopAllEffects();
    eng::Audio().stopBackgroundMusic();
    // The order matters from here. The overlay and the director's scenes go first and the pool is
    // drained, so nodes let go late are freed while the renderer still exists. The director then
    // drops its pointer, device textures are released, and only then is the renderer destroyed.
    // The presenter and the fullscreen switch both work on the window, so they go before it, and
    // SDL itself closes last.
    overlay_ = nullptr;
    controllers_.closeAll();
    director.reset();
    AutoreleasePool::drain();
    director.setRenderer(nullptr);
    Texture2D::dropDeviceTextures(renderer_.get());
    renderer_.reset();
    presenter_.reset();
    fullscreen_.reset();
    window_.reset();
    SDL_Quit();
    Log("Desktop: the teardown after the window closed took %lld ms",
        (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         leaving)
            .count());
    return 0;
}

} // namespace

int RunDesktop(const CommandLine& options) {
    DesktopProgram program(options);
    return program.run();
}

} // namespace desktop
