#pragma once
// Which keyboard keys do what on the desktop. The player's file (keys.txt in the desktop's config
// folder) holds one line per action, `action = KeyName [KeyName...]`, with SDL's key names; '#' starts
// a comment. An action the file leaves out keeps its default keys, except those the file gives to
// another action. A bad line is named (file:line: what is wrong) and ignored; the rest is used. No
// window is needed: key names are looked up in SDL's tables.
#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <vector>

namespace front {

enum class KeyAction {
    TiltLeft,
    TiltRight,
    TiltUp,
    TiltDown,
    UpsideDown,
    Shake,
    Back,
    Menu,
    Fullscreen,
    Help
};

class KeyMap {
public:
    static constexpr int kActionCount = int(KeyAction::Help) + 1;
    static constexpr const char* kFileName = "keys.txt";

    // The keys the game ships with.
    static KeyMap Defaults();
    // The defaults overridden by `text`; each bad line adds "source:line: problem" to `problems`.
    static KeyMap Parse(const std::string& text, const std::string& source,
                        std::vector<std::string>& problems);
    // Reads the file, or writes the defaults there when it does not exist yet. Problems (bad lines, an
    // unwritable folder) are added to `problems`; the defaults stand in for whatever could not be read.
    static KeyMap LoadOrCreate(const std::string& path, std::vector<std::string>& problems);

    // The file's text: every action with its keys, which Parse reads back to the same map.
    std::string serialise() const;
    std::optional<KeyAction> actionFor(SDL_Keycode key) const;
    const std::vector<SDL_Keycode>& keysFor(KeyAction action) const { return keys_[int(action)]; }
    // "Left Right" style list of an action's keys for the help screen; "-" when it has none.
    std::string keyNames(KeyAction action) const;

    static const char* ActionName(KeyAction action);

private:
    std::vector<SDL_Keycode> keys_[kActionCount];
};

// $XDG_CONFIG_HOME/marrowgate, or ~/.config/marrowgate.
std::string DesktopConfigDirectory();

} // namespace front
