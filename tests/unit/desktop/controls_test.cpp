// The desktop's controls: the key file, the controller's pointer, and controllers through SDL's own
// event path (a virtual controller).
#include "desktop/DesktopControllers.h"
#include "front/ControllerPointer.h"
#include "front/DesktopOverlay.h"
#include "front/KeyMap.h"
#include "front/ScriptRunner.h"
#include "front/TiltInput.h"
#include "front/touch_log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using front::ControllerPointer;
using front::KeyAction;
using front::KeyMap;
using front::TouchPhase;

namespace {

// Checks the desktop's input in three layers: key names in a text file become a lookup from key to
// action, stick and d-pad state becomes a pointer that emits touches, and SDL controller events
// drive that pointer and the phone's tilt. The key tests go through text, so complaints are
// compared word for word with their line numbers. The pointer moves only when stepped, and its
// touches land in a log of strings. The last test feeds real SDL events through the same log, so
// each input change must be pumped before it is checked.
TEST(KeyMap, DefaultsRoundTripThroughTheirFile) {
    const KeyMap defaults = KeyMap::Defaults();
    std::vector<std::string> problems;
    const KeyMap read = KeyMap::Parse(defaults.serialise(), "keys.txt", problems);
    EXPECT_TRUE(problems.empty());
    for (int i = 0; i < KeyMap::kActionCount; ++i)
        EXPECT_EQ(read.keysFor(KeyAction(i)), defaults.keysFor(KeyAction(i)))
            << KeyMap::ActionName(KeyAction(i));
    EXPECT_EQ(defaults.actionFor(SDLK_ESCAPE), KeyAction::Back);
    EXPECT_EQ(defaults.actionFor(SDLK_F2), KeyAction::Menu);
    EXPECT_EQ(defaults.actionFor(SDLK_a), std::nullopt);
}

TEST(KeyMap, LinesOverrideDefaultsAndBadLinesAreNamedAndIgnored) {
    const std::string text = "# comment\n"
                             "\n"
                             "tilt_left = A Keypad 4\n" // a name with a space
                             "  shake=left shift   \n"  // any case, no spaces round '='
                             "back = Q\n"
                             "fly = F\n"            // 6: unknown action
                             "menu = Nokey\n"       // 7: unknown key: menu keeps its defaults
                             "help =\n"             // 8: no key
                             "fullscreen = A\n"     // 9: A is tilt_left's
                             "tilt_left = Z\n"      // 10: given twice
                             "upside_down Space\n"  // 11: no '='
                             "tilt_right = Left\n"; // takes Left from tilt_left's defaults
    std::vector<std::string> problems;
    const KeyMap map = KeyMap::Parse(text, "/cfg/keys.txt", problems);
    const std::vector<std::string> expected{
        "/cfg/keys.txt:6: unknown action \"fly\"",
        "/cfg/keys.txt:7: unknown key \"Nokey\"",
        "/cfg/keys.txt:8: no key for help",
        "/cfg/keys.txt:9: A is already given to tilt_left",
        "/cfg/keys.txt:10: tilt_left is already given on line 3",
        "/cfg/keys.txt:11: expected \"action = key [key...]\"",
    };
    EXPECT_EQ(problems, expected);

    // A good line replaces all the default keys of its action, so S no longer shakes and Escape no
    // longer goes back. A rejected line changes nothing: Z stays unbound and F1 and F11 keep their
    // actions. Left moves to tilt_right, and Right, the old default there, is freed.
    const struct {
        SDL_Keycode key;
        std::optional<KeyAction> action;
    } cases[] = {
        {SDLK_a, KeyAction::TiltLeft},   {SDLK_KP_4, KeyAction::TiltLeft},
        {SDLK_LSHIFT, KeyAction::Shake}, {SDLK_s, std::nullopt},
        {SDLK_q, KeyAction::Back},       {SDLK_ESCAPE, std::nullopt},
        {SDLK_MENU, KeyAction::Menu},    {SDLK_F2, KeyAction::Menu},
        {SDLK_F1, KeyAction::Help},      {SDLK_F11, KeyAction::Fullscreen},
        {SDLK_z, std::nullopt},          {SDLK_LEFT, KeyAction::TiltRight},
        {SDLK_RIGHT, std::nullopt},      {SDLK_u, KeyAction::UpsideDown},
    };
    for (const auto& c : cases) EXPECT_EQ(map.actionFor(c.key), c.action) << SDL_GetKeyName(c.key);
    EXPECT_EQ(map.keyNames(KeyAction::TiltLeft), "A Keypad 4");
    // The help screen lists the keys in force, row for row with what they do.
    const front::DesktopOverlay::HelpColumns help = front::DesktopOverlay::HelpText(map);
    // Key names are shown in capitals, one action to a row; an action with two keys keeps both on
    // the same row.
    EXPECT_NE(help.keys.find("\nA KEYPAD 4\nLEFT\nUP\nDOWN\nU\nLEFT SHIFT\nQ\n"), std::string::npos)
        << help.keys;
    EXPECT_NE(help.actions.find("\nTIP LEFT\nTIP RIGHT\n"), std::string::npos);
    // Gives the zero-based row of an exact line, or -1 when the text has no such line.
    const auto lineOf = [](const std::string& text, const std::string& line) {
        std::istringstream in(text);
        int i = 0;
        for (std::string l; std::getline(in, l); ++i)
            if (l == line) return i;
        return -1;
    };
    // Keys and actions are two separate texts, so equal row numbers are what put a key beside its
    // action.
    EXPECT_EQ(lineOf(help.keys, "Q"), lineOf(help.actions, "BACK"));
    EXPECT_EQ(lineOf(help.keys, "F1"), lineOf(help.actions, "THIS HELP"));

    std::vector<std::string> again;
    // A map with overrides must also write a file that reads back without complaint. The failure
    // text is evaluated only when the check fails, so front() is not called on an empty list.
    KeyMap::Parse(map.serialise(), "x", again);
    EXPECT_TRUE(again.empty()) << again.front();
}

// The same call is made twice on one path: first with no file there, then with a file edited by
// hand.
TEST(KeyMap, FirstRunWritesTheDefaultsThenReadsThePlayersFile) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "mg-keys";
    // A folder left by an earlier run would make the first call read a file instead of writing
    // one.
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "marrowgate" / KeyMap::kFileName).string();
    std::vector<std::string> problems;
    KeyMap::LoadOrCreate(path, problems);
    ASSERT_TRUE(problems.empty());
    std::ifstream written(path);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str(), KeyMap::Defaults().serialise());

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read again.
    std::ofstream(path) << "back = Backspace\nshake = Nokey\n";
    const KeyMap map = KeyMap::LoadOrCreate(path, problems);
    EXPECT_EQ(map.actionFor(SDLK_BACKSPACE), KeyAction::Back);
    // The unknown key on the shake line leaves that action on its default, S.
    EXPECT_EQ(map.actionFor(SDLK_s), KeyAction::Shake);
    // The list was empty after the first call, so this one complaint comes from the second.
    EXPECT_EQ(problems, std::vector<std::string>{path + ":2: unknown key \"Nokey\""});
    std::filesystem::remove_all(dir);
}

// A pointer on a 320 x 480 screen wired to a touch log. The callback captures this object's
// address, so the object has to stay where it was built; the sink is declared first because the
// other two members refer to it.
struct PointerLog {
    TouchLog sink;
    std::vector<std::string>& log = sink.lines;
    ControllerPointer pointer{eng::Size(320, 480),
                              [this](TouchPhase p, int id, const eng::Vec2& ui) { sink(p, id, ui); }};
};

TEST(ControllerPointer, MovesAtItsSpeedStaysOnTheScreenAndTouchesWhereItIs) {
    PointerLog r;
    ControllerPointer& p = r.pointer;
    EXPECT_EQ(p.point(), eng::Vec2(160, 240));
    p.setStick(0.1f, -0.15f); // inside the dead zone: a resting stick
    p.step(1);
    EXPECT_EQ(p.point(), eng::Vec2(160, 240));
    p.setStick(1, 0);
    p.step(0.25);
    // A quarter of a second at full deflection covers a quarter of the speed. The next position
    // fixes the number: 160 + 60 = 220, so the speed is 240 points a second.
    EXPECT_EQ(p.point(), eng::Vec2(160 + ControllerPointer::kSpeed / 4, 240));
    p.setStick(0, 0);
    p.setDirection(ControllerPointer::Direction::Up, true);
    p.step(0.5);
    // Half a second up takes 120 off y, 240 to 120, because y grows downwards.
    EXPECT_EQ(p.point(), eng::Vec2(220, 120));
    p.step(10); // clamped to the top edge
    p.setDirection(ControllerPointer::Direction::Up, false);
    p.setStick(-1, 1); // stick and d-pad together never pass full speed
    p.setDirection(ControllerPointer::Direction::Left, true);
    p.step(10);
    EXPECT_EQ(p.point(), eng::Vec2(0, 480));
    EXPECT_TRUE(r.log.empty()); // moving without a press touches nothing

    // Lets go of the stick and the d-pad's Left, which are both still held here and would add to
    // the next movement.
    p.releaseAll();
    p.setPressed(true);
    p.setPressed(true); // a second face button changes nothing
    p.setStick(1, -1);
    // The speed holds for each axis by itself: half a second on the diagonal moves 120 along both,
    // from 0,480 to 120,360.
    p.step(0.5);
    // A step of no time moves nothing, so it must not log a second "moved".
    p.step(0);
    p.setPressed(false);
    const int id = ControllerPointer::kTouchId;
    const std::vector<std::string> expected{"began " + std::to_string(id) + "@0,480",
                                            "moved " + std::to_string(id) + "@120,360",
                                            "ended " + std::to_string(id) + "@120,360"};
    EXPECT_EQ(r.log, expected);

    p.setPressed(true);
    p.releaseAll(); // focus lost: the touch ends and the stick is let go
    // The stick was last set to full right and up; had releaseAll kept it, this second would carry
    // the pointer away from 120,360.
    p.step(1);
    EXPECT_EQ(r.log.back(), "ended " + std::to_string(id) + "@120,360");
    EXPECT_EQ(p.point(), eng::Vec2(120, 360));
}

// A virtual controller plugged in, moved, pressed and unplugged through SDL's controller events.
TEST(DesktopControllers, AVirtualControllerTipsPointsTouchesAndGoesBack) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Sized by SDL's own controller enums, so the helpers below can pass an axis or button value
    // straight through as the virtual device's index.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();

    PointerLog r;
    front::TiltInput tilt;
    int backs = 0;
    desktop::DesktopControllers controllers(tilt, r.pointer, [&] { ++backs; });
    // Hands every waiting SDL event to the controllers; nothing reaches them until this runs.
    const auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) controllers.handleEvent(e);
    };
    pump();
    ASSERT_TRUE(controllers.any());
    // SDL finds a joystick by instance id only while it is open, so a result here also shows that
    // the added event made the controllers open the device.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);
    const auto setAxis = [&](SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(stick, a, v);
        // Setting a virtual axis only stores the value; the update turns it into an event, which
        // the pump then delivers.
        SDL_JoystickUpdate();
        pump();
    };
    const auto setButton = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
        SDL_JoystickUpdate();
        pump();
    };

    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767); // the left stick tips the phone right edge down
    EXPECT_GT(tilt.sample(1).x, 0.5);
    setAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32767); // the right stick moves the pointer up
    r.pointer.step(0.5);
    EXPECT_EQ(r.pointer.point(), eng::Vec2(160, 120));
    // Centres the right stick so that the d-pad alone moves the pointer: a quarter of a second
    // gives 160 + 60 = 220.
    setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    setButton(SDL_CONTROLLER_BUTTON_A, true);
    setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    r.pointer.step(0.25);
    setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    setButton(SDL_CONTROLLER_BUTTON_A, false);
    const std::string id = std::to_string(ControllerPointer::kTouchId);
    EXPECT_EQ(r.log, (std::vector<std::string>{"began " + id + "@160,120", "moved " + id + "@220,120",
                                               "ended " + id + "@220,120"}));
    setButton(SDL_CONTROLLER_BUTTON_BACK, true);
    setButton(SDL_CONTROLLER_BUTTON_BACK, false);
    // One press and one release count as a single step back.
    EXPECT_EQ(backs, 1);

    setButton(SDL_CONTROLLER_BUTTON_B, true); // unplugged mid-touch: the touch ends, the stick rests
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    pump();
    EXPECT_FALSE(controllers.any());
    EXPECT_EQ(r.log.back(), "ended " + id + "@220,120");
    // The left stick was never centred after the first push, so a level reading shows that
    // unplugging reset it.
    EXPECT_NEAR(tilt.sample(1).x, 0, 1e-6);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
