// How many times faster than real time the headless runner plays a 60-second script of the engine's
// demo scene, without drawing and with the software renderer drawing every frame.
#include "front/CommandLine.h"
#include "front/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kScriptSeconds = 60;

std::string sixtySecondScript() {
    std::string text = "start demo\n";
    // A touch every second keeps the input path busy; the rest is plain frames.
    for (int second = 0; second < int(kScriptSeconds); ++second)
        text += "tap " + std::to_string(40 + (second * 37) % 240) + " " +
                std::to_string(60 + (second * 53) % 360) + "\nwait 58\n";
    return text;
}

double timeRun(const front::CommandLine& options) {
    const auto start = std::chrono::steady_clock::now();
    const int code = front::RunHeadless(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) std::fprintf(stderr, "runner_bench: the script failed (exit %d)\n", code);
    return seconds;
}

} // namespace

int main() {
    const std::string dir = front::MakeTemporaryDirectory("runner-bench");
    if (dir.empty()) return 1;
    const std::string script = dir + "/sixty.play";
    std::ofstream(script) << sixtySecondScript();

    front::CommandLine options;
    options.headless = true;
    options.script = script;
    timeRun(options); // warm-up: first texture uploads, allocator
    const double plain = timeRun(options);
    options.draw = true;
    const double drawn = timeRun(options);

    std::printf("runner: a %.0f s script of the demo scene\n", kScriptSeconds);
    std::printf("  without drawing:          %8.3f s  = %7.1f x real time (aim: 100 x)\n", plain,
                kScriptSeconds / plain);
    std::printf("  drawing every frame:      %8.3f s  = %7.1f x real time (aim: 20 x)\n", drawn,
                kScriptSeconds / drawn);
    std::filesystem::remove_all(dir);
    return 0;
}
