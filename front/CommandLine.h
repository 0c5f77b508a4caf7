#pragma once
// The program's options:
//   marrowgate [--demo] [--assets DIR] [--lang CODE] [--online | --offline] [--windowed | --fullscreen]
//              [--verbose]
//   marrowgate --headless --script FILE [--seed N] [--save-dir DIR] [--trace] [--trace-scene] [--strict-art]
//              [--draw] [--frame-times]
//   marrowgate --export-save FILE | --import-save FILE [--save-dir DIR]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace front {

struct CommandLine {
    bool headless = false;
    std::string script;
    std::optional<uint64_t> seed;
    std::string saveDir;
    bool trace = false;
    bool traceScene = false; // --trace-scene: --trace plus a digest of the scene's nodes each second
    bool verbose = false;    // --verbose: the engine's log and the libraries' own messages
    bool strictArt = false;
    bool draw = false;
    bool frameTimes = false;        // --frame-times: mean update and drawing time per frame, peak memory
    std::string assetDir;           // empty: the folder beside the binary
    std::string lang;               // empty: the host decides
    std::optional<bool> fullscreen; // unset: as the last run left it
    std::optional<bool> online;     // unset: the internet check measures
    bool demo = false;              // --demo: the engine's demo scene instead of the game
    // Where the game server and the downloads are (the desktop takes them from MARROWGATE_SERVER and
    // MARROWGATE_DOWNLOAD_HOST, the page from its address); empty: the build's.
    std::string server;       // host[:port] or tls://host[:port]
    std::string downloadHost; // http(s)://HOST[:PORT]
    std::string exportSave;   // --export-save FILE: the save copied to FILE, then exit
    std::string importSave;   // --import-save FILE: FILE checked and made the save, then exit
    bool help = false;
    bool version = false;
};

// False with a message naming the bad option.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
const char* CommandLineUsage();
// "marrowgate VERSION", the project's version.
const char* ProgramVersion();

} // namespace front
