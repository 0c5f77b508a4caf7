#pragma once
// How the game plugs into the desktop program and the headless runner. The front end calls these
// hooks; until the game installs its own, the demo scene of the engine answers (see DemoHooks.h).
//
// The game's binding fills a GameHooks, registers its conditions and calls InstallGameHooks() before
// the front end starts:
//
//   front::GameHooks hooks;
//   hooks.start = [](const front::StartRequest& request, std::string& error) { ...; return true; };
//   hooks.conditions.add("state", 1, [](const front::ConditionArgs& args, std::string& found) {
//       ...; found = "state " + std::to_string(current); return current == std::stoi(args[0]);
//   });
//   front::InstallGameHooks(std::move(hooks));
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace front {

// What `start ...` asks for.
struct StartRequest {
    enum class Kind { Launch, Title, Room };
    Kind kind = Kind::Launch;
    int room = 0;            // Room: the room index (0..24, 25 = ending room)
    bool timeAttack = false; // Room: time-attack mode
};

// A condition's words after its name ("state 3" -> {"3"}). A condition registered with arity
// kRestOfLine gets the first word and the rest of the line ("setting KEY VALUE" -> {KEY, VALUE}).
using ConditionArgs = std::vector<std::string>;
// True when the condition holds. `found` always says what was seen instead ("state 2", "scene title"),
// for the failure message of `until` and `expect`.
using ConditionCheck = std::function<bool(const ConditionArgs& args, std::string& found)>;

class ConditionRegistry {
public:
    static constexpr int kRestOfLine = -1;

    // Registers (or replaces) a condition taking `arity` words, or one word and the rest of the line.
    void add(const std::string& name, int arity, ConditionCheck check);
    void remove(const std::string& name);
    bool has(const std::string& name) const { return entries_.count(name) != 0; }
    // The arity of a registered condition; false when there is none of that name.
    bool arity(const std::string& name, int& out) const;
    // Evaluates the condition. False with found = "no condition NAME" when none is registered.
    bool evaluate(const std::string& name, const ConditionArgs& args, std::string& found) const;
    std::vector<std::string> names() const;

private:
    struct Entry {
        int arity = 0;
        ConditionCheck check;
    };
    std::map<std::string, Entry> entries_;
};

struct GameHooks {
    // Before `start`. Each may be left empty; the front end then reports that the game cannot do it.
    std::function<void(uint64_t seed)> seed;                          // seed N / --seed N
    std::function<void(long seed)> roomSeed;                          // roomseed N (also after start)
    std::function<void(bool online)> setOnline;                       // online on|off: the internet check
    std::function<void(const std::string& host, int port)> setServer; // server HOST PORT
    // save KEY VALUE: stores VALUE under the settings key text KEY and saves. False with a reason.
    std::function<bool(const std::string& key, const std::string& value, std::string& error)> saveSetting;
    // unlock N: rooms 1..N count as cleared.
    std::function<bool(int rooms, std::string& error)> unlockRooms;

    // Starts the game (launch scene, title, or a room). False with a reason.
    std::function<bool(const StartRequest& request, std::string& error)> start;

    // The name a scene goes by in traces ("title", "game", ...).
    std::function<std::string(eng::Scene* scene)> sceneName;
    // Whether the running screen acts on a touch now (not during a transition, nor while a page
    // settles in); for whoever drives the game from outside and must not lose a touch.
    std::function<bool()> takesTouches;
    // The room being played and its procedure's state, for traces; false while there is none.
    std::function<bool(int& room, int& state)> roomState;
    // Whether the game waits on the network (a server request or a download in flight): the headless
    // runner then paces its frames by real time, so answers arrive at the game time they would on a
    // phone.
    std::function<bool()> networkBusy;

    // The desktop's back key: true when the game went back a screen or closed something (or took the
    // key without moving, mid-fade); false where it has nowhere to go back to (the title).
    std::function<bool()> goBack;
    // The program is about to quit (the back key's second press, the window's close button, Ctrl+Q).
    std::function<void()> saveBeforeQuit;
    // A short notice over the game for a few seconds.
    std::function<void(const std::string& text, float seconds)> showNotice;
    // The host's text for a key in the game's language (the desktop's own texts); empty when none.
    std::function<std::string(const std::string& key)> text;

    // The window lost or regained focus. The front end has already stopped (or will restart) the
    // director's animation and paused (or will resume) audio.
    std::function<void()> didEnterBackground;
    std::function<void()> willEnterForeground;
    // The renderer lost its device textures and the engine reloaded its cached ones from their files;
    // the game restores what it made itself (nearest filtering, pixels of mutable textures).
    std::function<void()> texturesReloaded;

    // `until` / `expect` conditions: the game registers "state", "room", "scene", "cleared", and
    // "setting" (arity kRestOfLine, for `expect setting KEY VALUE`).
    ConditionRegistry conditions;
};

// Installs the game's hooks, replacing the demo's. Call before the front end starts.
void InstallGameHooks(GameHooks hooks);
// The hooks in force: the game's once installed, the demo's before.
GameHooks& CurrentGameHooks();
bool GameHooksInstalled();
// Back to the demo's hooks (tests).
void ResetGameHooks();

} // namespace front
