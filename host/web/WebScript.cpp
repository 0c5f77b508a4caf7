/*
 * Parses a play script and runs it against a headless world on the browser's main thread, handing
 * the page its turn as it goes. RunScript parses first, then installs the save folder, recording
 * audio, software renderer and director that the world relies on, and only then lets the runner
 * drive frames. Each frame passes through PageWorld, which shows pixels and sleeps when enough
 * time has gone by. Every way out goes through finish, so the page hears the same exit code the
 * caller gets.
 */
#include "host/web/WebScript.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "front/GameHooks.h"
#include "front/HeadlessWorld.h"
#include "front/PlayScript.h"
#include "front/ScriptRunner.h"
#include "front/Trace.h"

#include <SDL.h>
#include <emscripten.h>
#include <fstream>
#include <memory>
#include <sstream>

namespace web {
namespace {

// Wall-clock time between two yields to the page: about one display frame.
constexpr double kYieldMs = 16;

// The headless world, giving the browser its turn between frames.
class PageWorld : public front::HeadlessWorld {
public:
    PageWorld(eng::Renderer& renderer, eng::RecordingAudioEngine& audio, bool traceScene)
        : HeadlessWorld(renderer, audio, front::HeadlessWorldOptions{false, true, traceScene}),
          renderer_(renderer) {}

    // A failed frame returns before the yield, so it is not presented here. Frames that finish
    // within 16 ms of the last yield run on without being shown: at 2 ms each, about one in eight
    // reaches the canvas.
    bool runFrame(std::string& failure) override {
        if (!HeadlessWorld::runFrame(failure)) return false;
        const double now = emscripten_get_now();
        if (now - lastYield_ >= kYieldMs) {
            present();
            emscripten_sleep(0);
            // Read again after the sleep, so the time the page took does not count towards the
            // next 16 ms.
            lastYield_ = emscripten_get_now();
        }
        return true;
    }

protected:
    // The socket's and the downloads' answers come only while the page has its turn.
    void waitRealTime(std::chrono::microseconds duration) override {
        // Rounds up to whole milliseconds: 1500 microseconds sleep 2 ms and 1 sleeps 1 ms. A zero
        // wait still yields.
        emscripten_sleep(unsigned((duration.count() + 999) / 1000));
        lastYield_ = emscripten_get_now();
    }

private:
    void present() {
        eng::Director::instance().drawScene();
        const std::vector<uint8_t> pixels = renderer_.readPixels();
        const eng::Size& size = renderer_.designSize();
        // The page gets a pointer into the module's memory that is good only during this call; it
        // must copy the pixels to keep them.
        EM_ASM(
            {
                if (Module.mgShowPixels) Module.mgShowPixels($0, $1, $2);
            },
            pixels.data(), int(size.width), int(size.height));
    }

    eng::Renderer& renderer_;
    double lastYield_ = 0;
};

void report(int exitCode, const std::string& message) {
    EM_ASM(
        {
            if (Module.mgScriptDone) Module.mgScriptDone($0, UTF8ToString($1));
        },
        exitCode, message.c_str());
}

int finish(int exitCode, const std::string& message) {
    report(exitCode, message);
    return exitCode;
}

} // namespace

int RunScript(const std::string& scriptPath, const std::string& url, const std::string& assetDir,
              bool traceScene) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) return finish(2, url + ":0: expected a readable play script, found none");
    std::ostringstream text;
    text << in.rdbuf();

    front::GameHooks& hooks = front::CurrentGameHooks();
    front::PlayScript script;
    front::ParseError parseError;
    if (!front::ParsePlayScript(text.str(), url, &hooks.conditions, script, parseError))
        return finish(2, parseError.message);

    // Each run starts as a first launch, in memory: the player's saves in the browser stay untouched.
    const std::string saveDir = "/run/save-" + std::to_string(int(emscripten_get_now())) + "/";
    eng::MakeDirectories(saveDir);
    SDL_Init(0);
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(saveDir);
    files.setResourceDirectory(assetDir);

    auto recording = std::make_unique<eng::RecordingAudioEngine>();
    // Taken before the move, which empties recording but leaves the engine itself where it is.
    eng::RecordingAudioEngine& audio = *recording;
    eng::SetAudioEngine(std::move(recording));
    std::unique_ptr<eng::Renderer> renderer(eng::Renderer::createSoftware());
    if (!renderer) return finish(2, "cannot create the software renderer");
    eng::Director& director = eng::Director::instance();
    director.setRenderer(renderer.get());
    director.setAnimationInterval(1.0 / 60);

    front::EnableTrace(traceScene);
    PageWorld world(*renderer, audio, traceScene);
    front::ScriptRunner runner(script, world);
    const front::RunOutcome outcome = runner.run();
    return finish(outcome.exitCode, outcome.message);
}

} // namespace web
