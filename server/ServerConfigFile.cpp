/*
 * Fills a ServerConfig from its sources, the weakest first, so that each later one overwrites what
 * it sets: the config file, then the environment, then the flags. LoadServerConfig drives this and
 * parses the flags twice, since they may name the file that has to be applied before them. Each
 * source uses its own OptionLayer, so a list from a stronger source replaces the weaker one's. Any
 * error stops the load with a message and may leave the config partly filled.
 */
#include "server/ServerConfigFile.h"

#include "server/ServerOptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {
// The carriage return is trimmed as well, so files with CRLF line ends read the same.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

bool ApplyConfigText(const std::string& text, const std::string& fileName, ServerConfig& config,
                     std::string& error) {
    OptionLayer layer;
    std::map<std::string, int> seenOn;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        // Only the first '=' splits, so "db = host=localhost dbname=game" keeps "host=localhost
        // dbname=game" as its value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "want \"name = value\"";
            return false;
        }
        const std::string name = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        const ServerOption* option = FindServerOption(name);
        if (!option) {
            error = where + "unknown name \"" + name + "\"";
            return false;
        }
        if (!option->clear) {
            // emplace leaves an existing entry alone, so on a repeat first still points to the
            // earlier line number for the message.
            const auto [first, fresh] = seenOn.emplace(name, number);
            if (!fresh) {
                error = where + name + " given again (first on line " + std::to_string(first->second) + ")";
                return false;
            }
        }
        if (!layer.Apply(*option, value, config)) {
            error = where + "bad value for " + name + " (want " + option->want + ")";
            return false;
        }
    }
    return true;
}

bool ApplyConfigFile(const std::string& path, ServerConfig& config, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ApplyConfigText(text.str(), path, config, error);
}

bool ApplyEnvironment(const GetEnvironment& getenv, ServerConfig& config, std::string& error) {
    OptionLayer layer;
    for (const ServerOption& option : ServerOptions()) {
        const std::string variable = EnvironmentName(option);
        // One variable gives one value, so a list option set here ends with a single entry.
        const char* value = getenv(variable.c_str());
        if (!value || !*value) continue;
        if (!layer.Apply(option, value, config)) {
            error = variable + ": bad value (want " + option.want + ")";
            return false;
        }
    }
    return true;
}

bool LoadServerConfig(int argc, const char* const* argv, const GetEnvironment& getenv, ServerConfig& config,
                      std::string& error, bool& help, std::vector<std::string>* positional) {
    // The flags once on their own, to learn the file's name and to refuse a bad flag before anything.
    ServerConfig scratch;
    // Takes the first pass's positional words, so that the caller's list is not filled twice.
    // Without a caller's list null is passed on, and stray words are refused already here.
    std::vector<std::string> words;
    if (!ParseServerArgs(argc, argv, scratch, error, help, positional ? &words : nullptr)) return false;
    // Returning before any file is opened lets --help work even when the config file is broken.
    if (help) return true;
    std::string file = scratch.configFile;
    if (file.empty())
        if (const char* named = getenv("MARROWGATE_CONFIG"); named && *named) file = named;
    if (!file.empty() && !ApplyConfigFile(file, config, error)) return false;
    // Set after the file is applied, and it also records a name that came from MARROWGATE_CONFIG.
    config.configFile = file;
    if (!ApplyEnvironment(getenv, config, error)) return false;
    return ParseServerArgs(argc, argv, config, error, help, positional);
}
