// How many times faster than real time the headless runner plays a 60-second script of the engine's
// demo scene, without drawing and with the software renderer drawing every frame: five runs of each in
// turn, the medians; the drawn run's floor is the same script not drawn.
#include "bench/BenchFigures.h"
#include "bench/LoadRun.h"
#include "front/CommandLine.h"
#include "front/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    std::vector<double> plainRuns, drawnRuns;
    for (int run = 0; run < 5; ++run) {
        options.draw = false;
        plainRuns.push_back(timeRun(options));
        options.draw = true;
        drawnRuns.push_back(timeRun(options));
    }
    const double plain = bench::Median(plainRuns), drawn = bench::Median(drawnRuns);

    std::printf("runner: a %.0f s script of the demo scene\n", kScriptSeconds);
    std::printf("  without drawing:          %8.3f s  = %7.1f x real time (aim: 100 x)\n", plain,
                kScriptSeconds / plain);
    std::printf(
        "  drawing every frame:      %8.3f s  = %7.1f x real time (aim: 20 x), %.2fx the run not drawn\n",
        drawn, kScriptSeconds / drawn, drawn / plain);
    benchfig::Record("runner", "demo 60 s script", plain, "s");
    benchfig::Record("runner", "demo 60 s script drawn", drawn, "s", plain);
    std::filesystem::remove_all(dir);
    return 0;
}
