// The desktop program: a window, or with --headless a play-script run.
#include "desktop/DesktopProgram.h"
#include "engine/core/Log.h"
#include "front/CommandLine.h"
#include "front/GameBinding.h"
#include "front/HeadlessRunner.h"
#include "front/SaveTransfer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    front::CommandLine options;
    std::string error;
    // Exit code 2 marks a command line that could not be parsed; code 1 further down marks a save
    // transfer that failed.
    if (!front::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "marrowgate: %s\n%s", error.c_str(), front::CommandLineUsage());
        return 2;
    }
    // Tested before help, so when both are set only the version is printed.
    if (options.version) {
        std::printf("%s", front::ProgramVersion());
        return 0;
    }
    if (options.help) {
        std::printf("%s", front::CommandLineUsage());
        return 0;
    }
    // The player's overrides of the build's server and download host.
    if (const char* server = std::getenv("MARROWGATE_SERVER")) options.server = server;
    // Both variables are read after parsing, so one that is set replaces whatever options already
    // holds, even when its value is empty.
    if (const char* downloads = std::getenv("MARROWGATE_DOWNLOAD_HOST")) options.downloadHost = downloads;
    // A save transfer ends the program here, before the game binding is installed or a runner
    // starts.
    if (!options.exportSave.empty() || !options.importSave.empty()) {
        const std::string dir =
            options.saveDir.empty() ? desktop::DesktopWritableDirectory() : options.saveDir;
        // Export wins when both paths are set; the import path is then not used.
        const bool exporting = !options.exportSave.empty();
        const bool done = exporting ? front::ExportSave(dir, options.exportSave, error)
                                    : front::ImportSave(dir, options.importSave, error);
        if (!done) {
            std::fprintf(stderr, "marrowgate: %s\n", error.c_str());
            return 1;
        }
        std::printf("marrowgate: the save %s\n", exporting
                                                     ? ("is in " + options.exportSave).c_str()
                                                     : ("now comes from " + options.importSave).c_str());
        return 0;
    }
    // The engine's own lines (the random seed, assets it could not read) are for whoever asks.
    eng::SetLogQuiet(!options.verbose && !options.trace);
    // Done once for both branches below, whose return value becomes the exit code of the process.
    front::InstallGameBinding(options);
    if (options.headless) return front::RunHeadless(options);
    return desktop::RunDesktop(options);
}
