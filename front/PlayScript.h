#pragma once
// A parsed play script: one command per line, checked whole before anything runs. A script that cannot
// be parsed (unknown command, missing argument, bad number) is refused with the line named.
#include "front/GameHooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace front {

// A condition of `until` / `expect`, as written ("state 3" -> name "state", args {"3"}).
struct ScriptCondition {
    std::string name;
    std::vector<std::string> args;
    std::string text() const;
};

// Keys a script can press in the open text field.
enum class ScriptKey { Return, Escape, Backspace };

// `type TEXT` and `key return|escape|backspace` stand for the keyboard: the open text field (the one
// eng::TextEditBox::active() names) receives TEXT (the rest of the line, UTF-8) as typed input followed
// by Return, or the one key. Like touches they reach the game before the next frame. A script that
// types while no field is open fails on that line. `key return` alone enters an empty field.
//
// `roomseed N` seeds the game's random generator with N just before the next room is built, so a room
// that lays out its puzzle at random comes out the same wherever a run reaches it (the first room of a
// script or the eleventh of a whole play-through). Valid before and after `start`; used once.
struct ScriptCommand {
    enum class Kind {
        Seed,         // seed N                  -> count
        RoomSeed,     // roomseed N              -> count (see below)
        Online,       // online on|off           -> flag
        Server,       // server HOST PORT        -> text, count
        Save,         // save KEY VALUE          -> key, text
        Unlock,       // unlock N                -> count
        Start,        // start launch|title|room INDEX [timeattack] -> start
        StartDemo,    // start demo: the engine's demo scene, whatever game is installed
        Wait,         // wait N / waitsec S      -> frames
        Until,        // until COND SECONDS      -> condition, frames
        Down,         // down ID X Y             -> id, x1, y1
        Move,         // move ID X Y
        Up,           // up ID X Y
        Tap,          // tap X Y                 -> x1, y1
        Hold,         // hold X Y SECONDS        -> x1, y1, frames
        Drag,         // drag X1 Y1 X2 Y2 SECONDS -> x1, y1, x2, y2, frames
        Pinch,        // pinch CX CY D1 D2 SECONDS -> x1 (cx), y1 (cy), x2 (d1), y2 (d2), frames
        Accel,        // accel X Y Z             -> x1, y1, x2 (z)
        Shake,        // shake N                 -> count
        Expect,       // expect COND / expect setting KEY VALUE -> condition
        ExpectEffect, // expect effect NAME      -> text
        Screenshot,   // screenshot FILE         -> text
        Type,         // type TEXT               -> text (see above)
        Key,          // key return|escape|backspace -> textKey, key (its name)
        Back,         // back: the desktop's back key, once before the next frame
    };
    Kind kind = Kind::Wait;
    int line = 0;
    uint64_t count = 0;
    int id = 0;
    int frames = 0;
    bool flag = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string key, text;
    ScriptKey textKey = ScriptKey::Return;
    StartRequest start;
    ScriptCondition condition;
};

struct PlayScript {
    std::string file;
    std::vector<ScriptCommand> commands;
};

struct ParseError {
    int line = 0;
    std::string message; // "FILE:LINE: expected ..., found ..."
};

// Seconds to frames at 60 per second: round(S x 60).
int SecondsToFrames(double seconds);

// Parses the text of a script. Conditions are the documented ones ("state", "room", "scene",
// "cleared") and any other the registry knows; false with the first error.
bool ParsePlayScript(const std::string& text, const std::string& file, const ConditionRegistry* extra,
                     PlayScript& out, ParseError& error);

} // namespace front
