// The desktop program: a window, or with --headless a play-script run.
#include "front/CommandLine.h"
#include "desktop/DesktopProgram.h"
#include "front/GameBinding.h"
#include "front/HeadlessRunner.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    desktop::CommandLine options;
    std::string error;
    if (!desktop::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "marrowgate: %s\n%s", error.c_str(), desktop::CommandLineUsage());
        return 2;
    }
    if (options.version) {
        std::printf("%s", desktop::ProgramVersion());
        return 0;
    }
    if (options.help) {
        std::printf("%s", desktop::CommandLineUsage());
        return 0;
    }
    // The engine's own lines (the random seed, assets it could not read) are for whoever asks.
    eng::SetLogQuiet(!options.verbose && !options.trace);
    desktop::InstallGameBinding(options);
    if (options.headless) return desktop::RunHeadless(options);
    return desktop::RunDesktop(options);
}
