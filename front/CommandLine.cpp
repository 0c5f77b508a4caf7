/*
 * Turns the argument list into a CommandLine and supplies the fixed usage and version texts. The
 * parser resets the result, walks the arguments once from left to right, then checks the
 * combinations of options that depend on each other. It stops at the first problem and explains it
 * in error, so after a failure the result may be half filled. Options are only recorded here,
 * including the ones for help and version; acting on them is up to the caller.
 */
#include "front/CommandLine.h"

#include <charconv>

namespace front {

const char* CommandLineUsage() {
    return "usage: marrowgate [--version] [--demo] [--assets DIR] [--lang CODE] [--online | --offline] "
           "[--windowed | "
           "--fullscreen] [--verbose]\n"
           "       marrowgate --headless --script FILE [--seed N] [--save-dir DIR] [--trace] [--trace-scene] "
           "[--strict-art] [--draw] [--frame-times] [--verbose]\n"
           "       marrowgate --export-save FILE | --import-save FILE [--save-dir DIR]\n";
}

const char* ProgramVersion() {
    // MG_VERSION must be a string literal, since the compiler joins it with its neighbours.
    return "marrowgate " MG_VERSION "\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out = CommandLine{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It is taken as it stands, even with leading dashes: in "--script
        // --draw" the script is "--draw".
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--seed") {
            std::string text;
            if (!value(text)) return false;
            uint64_t seed = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            // The number must fill the whole text: "12x" stops at the x and is refused. So are
            // "-1" and anything too big for 64 bits, which from_chars reports through ec.
            if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
                error = "--seed expects a whole number 0 or more, found \"" + text + "\"";
                return false;
            }
            out.seed = seed;
        } else if (a == "--save-dir") {
            if (!value(out.saveDir)) return false;
        } else if (a == "--trace") {
            out.trace = true;
        } else if (a == "--trace-scene") {
            out.trace = true;
            out.traceScene = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--strict-art") {
            out.strictArt = true;
        } else if (a == "--draw") {
            out.draw = true;
        } else if (a == "--frame-times") {
            out.frameTimes = true;
        } else if (a == "--assets") {
            if (!value(out.assetDir)) return false;
        } else if (a == "--lang") {
            if (!value(out.lang)) return false;
        } else if (a == "--online" || a == "--offline") {
            // The last of the pair wins; with neither given, the optional stays unset.
            out.online = a == "--online";
        } else if (a == "--fullscreen" || a == "--windowed") {
            out.fullscreen = a == "--fullscreen";
        } else if (a == "--export-save") {
            if (!value(out.exportSave)) return false;
        } else if (a == "--import-save") {
            if (!value(out.importSave)) return false;
        } else if (a == "--demo") {
            out.demo = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Combinations are checked after the loop because options may come in any order. An empty
    // value counts as not given.
    if (!out.exportSave.empty() && !out.importSave.empty()) {
        error = "--export-save and --import-save go one at a time";
        return false;
    }
    if (out.headless && out.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!out.headless && !out.script.empty()) {
        error = "--script runs only with --headless";
        return false;
    }
    return true;
}

} // namespace front
