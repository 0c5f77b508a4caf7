/*
 * Plays one script against the game with no window and turns the result into an exit status.
 * RunHeadless parses the script against the installed conditions, settles the save and asset
 * directories, gives the engine a recording audio engine and a software renderer, and only then
 * lets a ScriptRunner drive a HeadlessWorld. A problem before the run returns 2; after it, the
 * status is the runner's own. The director, file utilities and hooks are shared by the whole
 * process, so the setup must come before the world and the teardown after the run.
 */
#include "front/HeadlessRunner.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "front/AssetLocation.h"
#include "front/GameHooks.h"
#include "front/HeadlessWorld.h"
#include "front/PlayScript.h"
#include "front/ScriptRunner.h"
#include "front/Trace.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>

namespace front {

namespace {

// 16 shifted left by 20 bits is 16,777,216 bytes (16 MiB); a script of exactly that size still
// passes.
constexpr size_t kMaxScriptBytes = 16u << 20;

// False covers both a file that cannot be opened and one over the limit, so the caller reports
// them alike. An empty file counts as readable and gives an empty text.
bool readScript(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return text.size() <= kMaxScriptBytes;
}

// Removes the run's temporary save directory when the run ends.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::string path) : path_(std::move(path)) {}
    ~TemporaryDirectory() {
        // An empty path means the user chose the save directory, which must outlive the run.
        if (path_.empty()) return;
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, which matters
        // inside a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the directory when it went away, while the run might still be using it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

private:
    std::string path_;
};

// The renderer must still exist here, because the textures are dropped through it; RunHeadless
// destroys it only afterwards.
void shutDownEngine(eng::Renderer* renderer) {
    eng::Director& director = eng::Director::instance();
    director.reset();
    eng::AutoreleasePool::drain();
    director.setRenderer(nullptr);
    if (renderer) eng::Texture2D::dropDeviceTextures(renderer);
}

} // namespace

std::string MakeTemporaryDirectory(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer ending in a
    // zero byte. With TMPDIR unset or empty, the prefix "run" gives the pattern "/tmp/run-XXXXXX".
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return "";
    return buffer.data();
}

int RunHeadless(const CommandLine& options) {
    std::string text;
    if (!readScript(options.script, text)) {
        std::fprintf(stderr, "%s:0: expected a readable play script, found none\n", options.script.c_str());
        return 2;
    }
    GameHooks& hooks = CurrentGameHooks();
    PlayScript script;
    ParseError parseError;
    if (!ParsePlayScript(text, options.script, &hooks.conditions, script, parseError)) {
        std::fprintf(stderr, "%s\n", parseError.message.c_str());
        return 2;
    }

    std::string saveDir = options.saveDir;
    std::string temporary;
    if (saveDir.empty()) {
        temporary = MakeTemporaryDirectory("marrowgate-play");
        if (temporary.empty()) {
            std::fprintf(stderr, "marrowgate: cannot make a temporary save directory\n");
            return 2;
        }
        saveDir = temporary;
    } else if (!eng::MakeDirectories(saveDir)) {
        std::fprintf(stderr, "marrowgate: cannot use the save directory \"%s\"\n", saveDir.c_str());
        return 2;
    }
    // Declared before the renderer and the world, so it is destroyed after them, and the early
    // returns below also remove the directory.
    TemporaryDirectory cleanup(temporary);

    // No window and no audio device: the software renderer needs no video driver, so nothing here
    // depends on SDL_VIDEODRIVER (dummy or not).
    SDL_Init(0);

    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(saveDir);
    const std::string assets = ChooseAssetDirectory(options.assetDir);
    if (assets.empty()) return 2;
    files.setResourceDirectory(assets);

    auto recording = std::make_unique<eng::RecordingAudioEngine>();
    // The reference is taken before the pointer is moved into the engine, since the world needs
    // the recording type to read its events.
    eng::RecordingAudioEngine& audio = *recording;
    eng::SetAudioEngine(std::move(recording));

    std::unique_ptr<eng::Renderer> renderer(eng::Renderer::createSoftware());
    if (!renderer) {
        std::fprintf(stderr, "marrowgate: cannot create the software renderer\n");
        return 2;
    }
    eng::Director& director = eng::Director::instance();
    director.setRenderer(renderer.get());
    director.setAnimationInterval(1.0 / 60);

    EnableTrace(options.trace);
    // This tests whether a seed was given, not its value, so a seed of 0 also reaches the game.
    if (options.seed && hooks.seed) hooks.seed(*options.seed);

    HeadlessWorld world(*renderer, audio,
                        HeadlessWorldOptions{options.draw, options.strictArt, options.traceScene});
    ScriptRunner runner(script, world);
    const RunOutcome outcome = runner.run();
    // Buffered standard output goes out before the failure message, which keeps the two in order
    // when they share a destination.
    std::fflush(stdout);
    if (outcome.exitCode != 0) std::fprintf(stderr, "%s\n", outcome.message.c_str());
    if (options.frameTimes) {
        const FrameCost& cost = world.cost();
        // At least 1, so a run that stopped before its first frame divides by one. For example,
        // 0.06 s of updates over 120 frames prints as 0.5 ms a frame.
        const double frames = double(std::max(1L, cost.frames));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(
            stderr, "frame times: %ld frames, update %.4f ms, drawing %.4f ms a frame; peak memory %ld KiB\n",
            cost.frames, cost.update * 1000 / frames, cost.draw * 1000 / frames, long(usage.ru_maxrss));
    }

    shutDownEngine(renderer.get());
    renderer.reset();
    EnableTrace(false);
    return outcome.exitCode;
}

} // namespace front
