/*
 * Connects the game to the front end's hooks. InstallGameBinding copies the command line into one
 * process-wide Binding, then installs lambdas that read and change it. The host is made by the
 * first call that needs it, from what the Binding holds by then; StartGame makes the game object,
 * after the host. Hooks that store settings work on the save directory, while the script
 * conditions look at the running scene, room, host or settings and put what they saw into a text.
 */
#include "front/GameBinding.h"

#include "app/LayerBase.h"
#include "app/NativeSettingsHost.h"
#include "app/TextureUpdateManager.h"
#include "composition/GameApp.h"
#include "composition/LaunchLayer.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "front/CommandLine.h"
#include "front/GameHooks.h"
#include "front/ShownText.h"
#include "host/desktop/DesktopHost.h"
#include "online/SocketManager.h"
#include "play/GameMainLayer.h"
#include "rooms/RoomFactory.h"
#include "save/CSettings.h"
#include "title/TitleLayer.h"
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarIdle.h"
#include "title/TitleNodeBase.h"
#include "title/TitleScrollLayer.h"
#if __has_include("title/OptionLayer.h")
#include "title/OptionLayer.h"
#define MG_HAVE_OPTION_LAYER 1
#endif
#if __has_include("title/HowtoLayer.h")
#include "title/HowtoLayer.h"
#define MG_HAVE_HOWTO_LAYER 1
#endif
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace front {
namespace {

// Host() and StartGame read this while making the host and the game, so headless, language and
// seed must be in place before then. host and app are null until those calls.
struct Binding {
    bool headless = false;
    std::string language;
    std::optional<uint64_t> seed;
    std::optional<bool> online;
    GameSettings settings; // handed to the game when it is made
    // Both live as long as the process: the director and the engine's singletons outlive any scope.
    DesktopHost* host = nullptr;
    GameApp* app = nullptr;
    HostMaker makeHost;
};

Binding& State() {
    static Binding binding;
    return binding;
}

// Returns the one host, making and installing it on the first call. The options are read only
// then: a later change to language or server in the Binding does not alter a host that exists.
// Code that must not create a host reads State().host instead.
DesktopHost& Host() {
    Binding& b = State();
    if (!b.host) {
        DesktopHostOptions options;
        options.recordOnly = b.headless;
        options.language = b.language;
        if (b.headless) {
            // Everything a scripted run keeps stays in its own save directory, so no download cached
            // by an earlier run (or by the player's game) changes what this one does.
            options.dataDir = eng::FileUtils::instance().getWritablePath();
            options.cachesDir = options.dataDir + "caches";
        }
        options.server = b.settings.server;
        b.host = b.makeHost ? b.makeHost(options).release() : new DesktopHost(options);
        b.host->Install();
    }
    // Applied on each call, so a choice made before the host existed still reaches it. Without a
    // choice the host's own internet check stands.
    if (b.online) b.host->SetInternetOverride(b.online);
    return *b.host;
}

// Names a scene by its first direct child of a known layer type; deeper nodes are not searched. A
// transition is named after the scene coming in, so during a fade from title to game the answer is
// already "game".
const char* SceneName(eng::Scene* scene) {
    if (!scene) return "none";
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        return SceneName(transition->getInScene());
    for (eng::Node* child : scene->getChildren()) {
        if (dynamic_cast<GameMainLayer*>(child)) return "game";
        if (dynamic_cast<TitleLayer*>(child)) return "title";
        if (dynamic_cast<LaunchLayer*>(child)) return "launch";
#ifdef MG_HAVE_OPTION_LAYER
        if (dynamic_cast<OptionLayer*>(child)) return "option";
#endif
#ifdef MG_HAVE_HOWTO_LAYER
        if (dynamic_cast<HowtoLayer*>(child)) return "howto";
#endif
    }
    return "other";
}

// The settings of the running game, or of the save directory before the game starts.
CSettings* LiveSettings() {
    // Null before the game is made; a caller that wants the stored settings then has to load them
    // itself, as the "setting" condition does.
    GameApp* app = State().app;
    return app ? app->GetSetting() : nullptr;
}

// Runs fn on a separate CSettings loaded from the save directory and writes it back whatever fn
// returned; the result only passes on fn's answer. A running game's own settings object is not
// changed by this. The host is installed before the settings are loaded.
template <class Fn> bool WithStoredSettings(Fn fn) {
    Host();
    CSettings settings(eng::FileUtils::instance().getWritablePath(), &NativeSettingsHost());
    settings.Load();
    bool ok = fn(settings);
    settings.Save();
    return ok;
}

// Makes the game once per process. The host is installed before GameApp is constructed, and
// settings, seed and first scene have to be in place before run(). On false, error holds the
// reason.
bool StartGame(const StartRequest& request, std::string& error) {
    Binding& b = State();
    if (b.app) {
        error = "the game has already started";
        return false;
    }
    Host();
    b.app = new GameApp();
    b.app->SetGameSettings(b.settings);
    if (b.seed) b.app->SetRandomSeed(long(*b.seed));
    switch (request.kind) {
    case StartRequest::Kind::Launch:
        break;
    case StartRequest::Kind::Title:
        b.app->SetFirstSceneFactory([] { return TitleLayer::scene(); });
        break;
    case StartRequest::Kind::Room: {
        int room = request.room;
        int mode = request.timeAttack ? GameMainLayer::kModeTimeAttack : GameMainLayer::kModeNormal;
        // room and mode are captured by value: the request is only a reference and may be gone
        // when the factory is called.
        b.app->SetFirstSceneFactory([room, mode] { return GameMainLayer::scene(room, mode); });
        break;
    }
    }
    if (!b.app->run()) {
        error = "the game did not start";
        return false;
    }
    return true;
}

// The back key goes to the screen on top: the topmost game layer of the running scene. Mid-fade it is
// taken and does nothing.
bool GoBack() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    // No scene at all is answered like a fade: true, so the caller sees the key as handled. False
    // comes from the layer itself or from a scene without one.
    if (!scene || eng::Director::instance().getEnteringScene() != scene) return true;
    const auto& children = scene->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* layer = dynamic_cast<LayerBase*>(*it)) return layer->GoBack();
    return false;
}

// Avatar screens that open over a page (dialogs), in the running scene's tree.
bool FindDialog(eng::Node* node, std::string& name) {
    // Depth-first search below node. A TitleNodeAvatarIdle does not count as a dialog, though its
    // children are still searched. name is written only on success, so the caller presets "none".
    for (eng::Node* child : node->getChildren()) {
        if (dynamic_cast<TitleNodeAvatarBase*>(child) && !dynamic_cast<TitleNodeAvatarIdle*>(child)) {
            name = "open";
            return true;
        }
        if (FindDialog(child, name)) return true;
    }
    return false;
}

// Accepts only text that is a number to its last character: "12" gives 12, while "12x" stops after
// 2 of 3 characters and fails. Empty or too large text makes stoi throw, which also gives false.
// out may be changed even on failure, as with "12x".
bool ParseInt(const std::string& text, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// Each check returns whether the condition holds now and puts what it saw in found, also when it
// fails. A check has to cope with a missing game, room or host, since a script may ask before the
// start.
void AddConditions(ConditionRegistry& conditions) {
    conditions.add("state", 1, [](const ConditionArgs& args, std::string& found) {
        GameMainLayer* layer = GameMainLayer::Running();
        RoomProcBase* room = layer ? layer->GetRoomProc() : nullptr;
        if (!room) {
            found = layer ? "no room" : "no in-game layer";
            return false;
        }
        // While the room fades in it takes no touches yet: it counts as not ready (state 0), so that
        // `until state 1` waits until a tap can reach it.
        const bool fadingIn = layer->GetState() == GameMainLayer::kStateInitWaitRoomProcFadeIn ||
                              layer->GetState() == GameMainLayer::kStateWaitRoomProcFadeIn;
        const int current = fadingIn ? int(RoomProcBase::StateBeforePlay) : room->GetState();
        found = "state " + std::to_string(current) + (fadingIn ? " (fading in)" : "");
        int want = 0;
        return ParseInt(args[0], want) && current == want;
    });
    conditions.add("room", 1, [](const ConditionArgs& args, std::string& found) {
        GameMainLayer* layer = GameMainLayer::Running();
        if (!layer || !layer->GetRoomProc()) {
            found = layer ? "no room" : "no in-game layer";
            return false;
        }
        found = "room " + std::to_string(layer->GetRoomIndex());
        int want = 0;
        return ParseInt(args[0], want) && layer->GetRoomIndex() == want;
    });
    conditions.add("scene", 1, [](const ConditionArgs& args, std::string& found) {
        std::string name = SceneName(eng::Director::instance().getEnteringScene());
        found = "scene " + name;
        return name == args[0];
    });
    // "text KEY": the host's text for KEY is shown on the screen, in whatever language the run uses.
    conditions.add("text", 1, [](const ConditionArgs& args, std::string& found) {
        GameApp* app = State().app;
        if (!app) {
            found = "no game";
            return false;
        }
        return IsTextShown(eng::Director::instance().getRunningScene(), app->GetString(args[0].c_str()),
                           found);
    });
    // "hint off|button|N": the room's hint button is not shown / shown with no hint open / hint N
    // (from 1) is open over the room.
    conditions.add("hint", 1, [](const ConditionArgs& args, std::string& found) {
        GameMainLayer* layer = GameMainLayer::Running();
        HintView* hints = layer ? layer->GetHints() : nullptr;
        std::string now = "off";
        // An open hint wins over the button: with hint 2 open the answer is "2", even if the
        // button is shown too.
        if (hints && hints->OpenHint() > 0)
            now = std::to_string(hints->OpenHint());
        else if (hints && hints->IsButtonShown())
            now = "button";
        found = "hint " + now;
        return now == args[0];
    });
    // "motionpad on|off": the on-screen motion pad shows under the room (and moves the phone).
    conditions.add("motionpad", 1, [](const ConditionArgs& args, std::string& found) {
        GameMainLayer* layer = GameMainLayer::Running();
        const bool shown = layer && layer->GetMotionPad() && layer->GetMotionPad()->IsShown();
        found = shown ? "motionpad on" : "motionpad off";
        return args[0] == (shown ? "on" : "off");
    });
    // "shared TEXT": the host opened a share page whose URL holds TEXT (its query percent-encoded, so
    // TEXT is best a plain word), or put a share text holding TEXT on the clipboard.
    conditions.add("shared", 1, [](const ConditionArgs& args, std::string& found) {
        DesktopHost* host = State().host;
        found = "no share";
        if (!host) return false;
        for (HostEvent::Kind kind : {HostEvent::Share, HostEvent::ShareCopied}) {
            for (const std::string& shared : host->EventsOf(kind)) {
                // Looks through the recorded shares, not just the latest, so an earlier one still
                // satisfies the condition. Without a match, found ends as the last one looked at.
                if (shared.find(args[0]) != std::string::npos) return true;
                found = "shared \"" + shared + "\"";
            }
        }
        return false;
    });
    conditions.add("dialog", 1, [](const ConditionArgs& args, std::string& found) {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        std::string name = "none";
        if (scene) FindDialog(scene, name);
        found = "dialog " + name;
        return name == args[0];
    });
    conditions.add("notice", ConditionRegistry::kRestOfLine,
                   [](const ConditionArgs& args, std::string& found) {
                       // The wanted text can arrive in two parts; joined by one space it must
                       // equal a notice's whole text. "Ad" and "closed now" look for "Ad closed
                       // now".
                       const std::string want = args.size() > 1 ? args[0] + " " + args[1] : args[0];
                       DesktopHost* host = State().host;
                       found = "no notice";
                       if (!host) return false;
                       for (const HostNotice& notice : host->Notices()) {
                           if (notice.text == want) return true;
                           found = "notice \"" + notice.text + "\"";
                       }
                       return false;
                   });
    conditions.add("cleared", 1, [](const ConditionArgs& args, std::string& found) {
        CSettings* settings = LiveSettings();
        int index = 0;
        // Rooms count from 0 here, so kRoomCount itself is out of range. Testing settings first
        // means the array is not reached without a game.
        if (!settings || !ParseInt(args[0], index) || index < 0 || index >= CSettings::kRoomCount) {
            found = settings ? "no room " + args[0] : "no game";
            return false;
        }
        int t = settings->firstClearTimeRoom[index];
        found = "first clear time " + std::to_string(t);
        return t > 0;
    });
    conditions.add(
        "setting", ConditionRegistry::kRestOfLine, [](const ConditionArgs& args, std::string& found) {
            CSettings* settings = LiveSettings();
            std::optional<std::string> value;
            if (settings) {
                value = settings->GetValueByKeyText(args[0]);
            } else {
                // Before the game starts the value comes from a fresh load of the save directory,
                // so what saveSetting just wrote can be checked.
                Host();
                CSettings stored(eng::FileUtils::instance().getWritablePath(), &NativeSettingsHost());
                stored.Load();
                value = stored.GetValueByKeyText(args[0]);
            }
            if (!value) {
                found = "no setting " + args[0];
                return false;
            }
            found = args[0] + " " + *value;
            return args.size() > 1 && *value == args[1];
        });
}

} // namespace

void SetHostMaker(HostMaker maker) {
    State().makeHost = std::move(maker);
}

// Ages the notices by dt before reading them, so call it once per frame: two calls with the same
// dt would age them twice. It does not create a host.
std::vector<std::string> HostNoticeLines(float dt) {
    std::vector<std::string> lines;
    DesktopHost* host = State().host;
    if (!host) return lines;
    host->TickNotices(dt);
    for (const HostNotice& notice : host->Notices()) lines.push_back(notice.text);
    return lines;
}

void InstallGameBinding(const CommandLine& options) {
    State().headless = options.headless;
    State().language = options.lang;
    State().settings.server = ServerAddressOr(options.server);
    State().settings.downloadHost = ads::DownloadHostOr(options.downloadHost);
    // A scripted run is offline unless its script says `online on`, whatever the machine can reach.
    State().online =
        options.online ? options.online : (options.headless ? std::optional<bool>(false) : std::nullopt);
    GameHooks hooks;
    // Only stored here: StartGame passes the seed to the game, so it must be set before the start.
    hooks.seed = [](uint64_t seed) { State().seed = seed; };
    hooks.roomSeed = SeedBeforeNextRoom;
    hooks.setOnline = [](bool online) {
        State().online = online;
        if (State().host) State().host->SetInternetOverride(online);
    };
    hooks.setServer = [](const std::string& host, int port) {
        Binding& b = State();
        b.settings.server = ServerAddressOr(host + ":" + std::to_string(port));
        // Socket managers made from now on go there.
        if (b.app) b.app->SetGameSettings(b.settings);
    };
    hooks.saveSetting = [](const std::string& key, const std::string& value, std::string& error) {
        return WithStoredSettings([&](CSettings& settings) {
            if (settings.SetValueByKeyText(key, value)) return true;
            error = "no setting " + key + " that takes \"" + value + "\"";
            return false;
        });
    };
    hooks.unlockRooms = [](int rooms, std::string& error) {
        if (rooms < 0 || rooms > CSettings::kRoomCount) {
            error = "unlock takes 0.." + std::to_string(CSettings::kRoomCount);
            return false;
        }
        // With 3, rooms 0, 1 and 2 get a time of 100; rooms from 3 on keep what was stored, so a
        // smaller number does not take back an earlier unlock.
        return WithStoredSettings([rooms](CSettings& settings) {
            for (int i = 0; i < rooms; ++i) settings.firstClearTimeRoom[i] = 100;
            if (rooms == CSettings::kRoomCount) {
                // A finished game, as the ending room would have stored it.
                settings.firstClearTime = 100 * rooms;
                settings.UpdateBestClearTime(settings.firstClearTime);
            }
            return true;
        });
    };
    hooks.start = StartGame;
    hooks.sceneName = [](eng::Scene* scene) { return std::string(SceneName(scene)); };
    // False with no scene and during a transition. On the title, the first TitleLayer found
    // decides by asking its scroller's current page; without a scroller or page, and in scenes
    // without a title layer, touches are taken.
    hooks.takesTouches = [] {
        eng::Scene* running = eng::Director::instance().getRunningScene();
        if (!running || dynamic_cast<eng::TransitionScene*>(running)) return false;
        for (eng::Node* child : running->getChildren())
            if (auto* title = dynamic_cast<TitleLayer*>(child)) {
                TitleNodeBase* page = title->GetScroller() ? title->GetScroller()->GetCurrentPage() : nullptr;
                return !page || page->TakesTouches();
            }
        return true;
    };
    // Fails without writing room or state when no room is running. The state is the room's own,
    // without the fade-in adjustment of the "state" condition.
    hooks.roomState = [](int& room, int& state) {
        GameMainLayer* layer = GameMainLayer::Running();
        RoomProcBase* proc = layer ? layer->GetRoomProc() : nullptr;
        if (!proc) return false;
        room = layer->GetRoomIndex();
        state = proc->GetState();
        return true;
    };
    hooks.networkBusy = [] {
        return SocketManager::BusyCount() > 0 || eng::HttpClient::instance().inFlight() > 0;
    };
    hooks.goBack = GoBack;
    hooks.saveBeforeQuit = [] {
        if (CSettings* settings = LiveSettings()) settings->Save();
    };
    hooks.showNotice = [](const std::string& text, float seconds) { Host().ShowNotice(text, seconds); };
    // A key without a text becomes an empty string, which front::Text takes as the sign to use its
    // English. This can be the call that creates the host.
    hooks.text = [](const std::string& key) { return Host().LocalizedString(key, -1).value_or(""); };
    hooks.didEnterBackground = [] {
        if (State().app) State().app->applicationDidEnterBackground();
    };
    hooks.willEnterForeground = [] {
        if (State().app) State().app->applicationWillEnterForeground();
    };
    hooks.texturesReloaded = [] {
        if (State().app && State().app->GetTextureUpdateManager())
            State().app->GetTextureUpdateManager()->UpdateTexture();
    };
    AddConditions(hooks.conditions);
    InstallGameHooks(std::move(hooks));
}

} // namespace front
