/*
 * Keeps the link between keys and actions, and reads and writes it as text. The table in Actions
 * supplies the names, the order and the default keys for both directions. LoadOrCreate passes an
 * existing file to Parse, or else writes the defaults out. Parse collects the acceptable lines in
 * a map of their own and then merges them with the defaults; a bad line is reported and skipped,
 * so the caller gets a usable map whatever the file holds.
 */
#include "front/KeyMap.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace front {

namespace {

struct ActionEntry {
    KeyAction action;
    const char* name;
    std::vector<SDL_Keycode> defaults;
};

// ActionName uses an action's value as an index here, so the entries must stand in the order of
// the enumeration. A new action needs its entry at the matching place.
const std::vector<ActionEntry>& Actions() {
    static const std::vector<ActionEntry> actions{
        {KeyAction::TiltLeft, "tilt_left", {SDLK_LEFT}},   {KeyAction::TiltRight, "tilt_right", {SDLK_RIGHT}},
        {KeyAction::TiltUp, "tilt_up", {SDLK_UP}},         {KeyAction::TiltDown, "tilt_down", {SDLK_DOWN}},
        {KeyAction::UpsideDown, "upside_down", {SDLK_u}},  {KeyAction::Shake, "shake", {SDLK_s}},
        {KeyAction::Back, "back", {SDLK_ESCAPE}},          {KeyAction::Menu, "menu", {SDLK_MENU, SDLK_F2}},
        {KeyAction::Fullscreen, "fullscreen", {SDLK_F11}}, {KeyAction::Help, "help", {SDLK_F1}},
    };
    return actions;
}

// The longest key name spelt by at most this many words: SDL's names have spaces ("Left Shift").
constexpr size_t kMaxWordsInKeyName = 3;

// The carriage return is stripped too, so files with Windows line ends read the same. Text of
// nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Reads "Left Shift Up" as {Left Shift, Up}; the first word that starts no key name is `bad`.
bool ReadKeys(const std::string& text, std::vector<SDL_Keycode>& keys, std::string& bad) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    for (size_t i = 0; i < words.size();) {
        size_t taken = 0;
        // The longest name is tried first. For "Left Shift Up", three words name no key but "Left
        // Shift" does, so reading goes on at "Up". Trying one word first would take "Left" as the
        // arrow key.
        for (size_t n = std::min(kMaxWordsInKeyName, words.size() - i); n > 0 && !taken; --n) {
            std::string name = words[i];
            for (size_t k = 1; k < n; ++k) name += " " + words[i + k];
            const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
            if (key == SDLK_UNKNOWN) continue;
            keys.push_back(key);
            taken = n;
        }
        // No length from this word on names a key, so the whole line is refused; the caller must
        // ignore the keys gathered so far.
        if (!taken) {
            bad = words[i];
            return false;
        }
        i += taken;
    }
    return true;
}

} // namespace

const char* KeyMap::ActionName(KeyAction action) {
    return Actions()[size_t(action)].name;
}

KeyMap KeyMap::Defaults() {
    KeyMap map;
    for (const ActionEntry& entry : Actions()) map.keys_[int(entry.action)] = entry.defaults;
    return map;
}

KeyMap KeyMap::Parse(const std::string& text, const std::string& source, std::vector<std::string>& problems) {
    // Starts with no keys at all, so a key found in it was claimed by an earlier line of the file,
    // never by a default.
    KeyMap given;
    // Lines count from 1, so 0 means the file has not given the action.
    int givenOnLine[kActionCount] = {};
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = source + ":" + std::to_string(lineNumber) + ": ";
        // Only the first equals sign splits the line, which leaves "=" free to be named as a key
        // after it.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problems.push_back(where + "expected \"action = key [key...]\"");
            continue;
        }
        const std::string name = Trim(line.substr(0, equals));
        const auto entry = std::find_if(Actions().begin(), Actions().end(),
                                        [&](const ActionEntry& e) { return name == e.name; });
        if (entry == Actions().end()) {
            problems.push_back(where + "unknown action \"" + name + "\"");
            continue;
        }
        const int index = int(entry->action);
        // The first accepted line for an action wins. A line refused earlier leaves no mark, so a
        // later one can still give that action.
        if (givenOnLine[index]) {
            problems.push_back(where + name + " is already given on line " +
                               std::to_string(givenOnLine[index]));
            continue;
        }
        std::vector<SDL_Keycode> keys;
        std::string bad;
        if (!ReadKeys(line.substr(equals + 1), keys, bad)) {
            problems.push_back(where + "unknown key \"" + bad + "\"");
            continue;
        }
        if (keys.empty()) {
            problems.push_back(where + "no key for " + name);
            continue;
        }
        // The test is whether an action is present, so the one with value 0 counts too. A single
        // clash refuses the whole line, including its free keys.
        const auto taken =
            std::find_if(keys.begin(), keys.end(), [&](SDL_Keycode k) { return given.actionFor(k); });
        if (taken != keys.end()) {
            problems.push_back(where + SDL_GetKeyName(*taken) + " is already given to " +
                               ActionName(*given.actionFor(*taken)));
            continue;
        }
        // Stored only after every check, so a refused line claims no keys.
        given.keys_[index] = keys;
        givenOnLine[index] = lineNumber;
    }
    // Actions the file leaves out keep their defaults, less the keys it gives to other actions.
    KeyMap map = Defaults();
    for (int i = 0; i < kActionCount; ++i) {
        if (givenOnLine[i]) {
            map.keys_[i] = given.keys_[i];
            continue;
        }
        // With "back = Left" as the only line, back has just Left, and tilt_left loses its default
        // and is left with no key. Without this step one key would stand under two actions.
        auto& keys = map.keys_[i];
        keys.erase(
            std::remove_if(keys.begin(), keys.end(), [&](SDL_Keycode k) { return given.actionFor(k); }),
            keys.end());
    }
    return map;
}

KeyMap KeyMap::LoadOrCreate(const std::string& path, std::vector<std::string>& problems) {
    std::ifstream in(path);
    // An existing file is never rewritten, even when it is empty or has problems.
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        return Parse(text.str(), path, problems);
    }
    const KeyMap defaults = Defaults();
    std::error_code error;
    // The error is not looked at here: if the directory is missing, the write below fails and is
    // reported there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path);
    out << defaults.serialise();
    // Flushing forces the write now, so a failure shows before the stream is closed.
    if (!out.flush()) problems.push_back(path + ": cannot write the default keys");
    return defaults;
}

// Lines follow the table's order in the form Parse reads; the heading lines start with "#", so
// Parse skips them.
std::string KeyMap::serialise() const {
    std::string text = "# Marrowgate's keys: action = key [key...], with SDL's key names (\"Left Shift\",\n"
                       "# \"Keypad 4\", \"A\"). An action left out keeps its default keys.\n";
    for (const ActionEntry& entry : Actions()) {
        text += entry.name;
        text += " =";
        for (SDL_Keycode key : keys_[int(entry.action)]) text += std::string(" ") + SDL_GetKeyName(key);
        text += "\n";
    }
    return text;
}

// Searches in the order of the enumeration, so the lowest action would win if two held the same
// key.
std::optional<KeyAction> KeyMap::actionFor(SDL_Keycode key) const {
    for (int i = 0; i < kActionCount; ++i)
        if (std::find(keys_[i].begin(), keys_[i].end(), key) != keys_[i].end()) return KeyAction(i);
    return std::nullopt;
}

std::string KeyMap::keyNames(KeyAction action) const {
    std::string names;
    for (SDL_Keycode key : keysFor(action))
        names += (names.empty() ? "" : " ") + std::string(SDL_GetKeyName(key));
    // The dash stands for an action left without keys, as can happen when the file gives its
    // default to another.
    return names.empty() ? "-" : names;
}

// A variable set to an empty string counts as unset. With neither variable the result is
// "./.config/marrowgate", relative to the working directory. Only the name is built; nothing is
// created here.
std::string DesktopConfigDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/marrowgate";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/marrowgate";
}

} // namespace front
