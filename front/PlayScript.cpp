/*
 * Turns the text of a play script into ScriptCommand values, or stops at the first bad line with a
 * message naming it. ParsePlayScript cuts the text into lines, skips blank and '#' lines, and
 * gives each remaining line to a LineParser of its own. The parser picks a branch by the first
 * word, and small helpers check counts, numbers and ranges and write straight into the command. A
 * helper stores its error and returns false, so branches chain them, with the argument count
 * tested before a token is read by index. Durations leave here as frames, not seconds.
 */
#include "front/PlayScript.h"

#include "rooms/RoomState.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace front {

std::string ScriptCondition::text() const {
    std::string out = name;
    for (const std::string& arg : args) out += " " + arg;
    return out;
}

// Rounds to the nearest frame, halves away from zero: 0.5 s gives 30 frames, 0.01 s (0.6 of a
// frame) gives 1 and 0.008 s (0.48) gives 0. The callers check the range first, so the result fits
// an int.
int SecondsToFrames(double seconds) {
    return int(std::llround(seconds * 60.0));
}

namespace {

// The longest wait a script may ask for: a day of frames keeps every count well inside an int.
constexpr double kMaxSeconds = 24.0 * 3600.0;
// 24 x 3600 x 60 = 5,184,000 frames. `wait N` is held to this directly, while commands given in
// seconds are held to kMaxSeconds, which comes to the same length.
constexpr int kMaxFrames = int(kMaxSeconds * 60);
constexpr int kMaxTouchId = 63;
// The highest room index that `unlock` and `start room` accept; both count from 0.
constexpr int kLastRoomIndex = 25;

struct Token {
    std::string text;
    size_t offset = 0; // where it starts in the line
};

// Splits at runs of spaces and tabs and keeps each word's offset: "wait  30" gives "wait" at 0 and
// "30" at 6. A token is at least one character long, which lets ParsePlayScript look at text[0] of
// the first one.
std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

// Also drops a carriage return, so a script with CRLF line ends parses like one with plain
// newlines.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// An integer or a decimal: [+-]digits[.digits] or [+-].digits. No exponents, no hex, no inf.
bool parseDecimal(const std::string& text, double& out) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0, point = 0;
    // The characters are checked by hand first because the library conversions accept more, such
    // as exponents. "1e3" is refused at the 'e', "1.2.3" at the second point and "+-5" at the
    // minus.
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] >= '0' && text[j] <= '9')
            ++digits;
        else if (text[j] == '.' && point == 0)
            ++point;
        else
            return false;
    }
    if (digits == 0) return false;
    // from_chars does not take a leading plus, so it is stepped over; a minus stays. The string
    // has at least one digit here, so text[0] exists.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // The web build's libc++ has no floating-point from_chars; its strtod reads the same digits (the
    // C locale: a point, never a comma).
    const std::string digitsOnly(begin, text.data() + text.size());
    char* end = nullptr;
    out = std::strtod(digitsOnly.c_str(), &end);
    return end == digitsOnly.c_str() + digitsOnly.size() && std::isfinite(out);
#else
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    // The conversion must use up the whole word and give a finite value, so a digit string too
    // long for a double is refused here.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
#endif
}

// Parses one line into one command. The file name, raw line, command and error are held by
// reference, so they must outlive the parser. A failed parse may leave the command half filled;
// the caller drops it.
class LineParser {
public:
    LineParser(const std::string& file, int line, const std::string& raw, std::vector<Token> tokens,
               ScriptCommand& cmd, std::string& error)
        : file_(file), line_(line), raw_(raw), tokens_(std::move(tokens)), cmd_(cmd), error_(error) {}

    // Returns false so that a caller can write `return fail(...)` and pass the refusal up in one
    // step.
    bool fail(const std::string& expected, const std::string& found) {
        error_ = file_ + ":" + std::to_string(line_) + ": expected " + expected + ", found " + found;
        return false;
    }

    // Exactly n arguments after the command word; `usage` names them.
    bool arguments(size_t n, const std::string& usage) {
        // Token 0 is the command word, so the arguments are the rest. The caller passes at least
        // one token, which keeps this subtraction from wrapping.
        const size_t have = tokens_.size() - 1;
        if (have == n) return true;
        // tokens_[n + 1] is the first word too many: for "tap 1 2 3" n is 2 and tokens_[3] is "3".
        // It is read only when there are more than n arguments, so the index is in range.
        const std::string what =
            have < n ? "missing argument" : "extra argument \"" + tokens_[n + 1].text + "\"";
        return fail(
            usage,
            what + (have < n ? (have == 0 ? " (none given)" : " (" + std::to_string(have) + " given)") : ""));
    }

    // For commands whose last argument runs to the end of the line, or whose count depends on an
    // earlier word.
    bool atLeast(size_t n, const std::string& usage) {
        if (tokens_.size() - 1 >= n) return true;
        return fail(usage, "missing argument");
    }

    bool number(size_t index, const std::string& what, double& out) {
        const std::string& text = tokens_[index].text;
        if (!parseDecimal(text, out)) return fail("a number for " + what, "\"" + text + "\"");
        return true;
    }

    bool integer(size_t index, const std::string& what, long long lo, long long hi, long long& out) {
        double value = 0;
        if (!number(index, what, value)) return false;
        // The word is read as a decimal first, so "3.0" counts as 3 while "2.5" is refused.
        if (value != std::floor(value))
            return fail("a whole number for " + what, "\"" + tokens_[index].text + "\"");
        // The range is tested on the double, before the cast, because casting a double that does
        // not fit the integer type is undefined.
        if (value < double(lo) || value > double(hi))
            return fail(what + " in " + std::to_string(lo) + ".." + std::to_string(hi),
                        "\"" + tokens_[index].text + "\"");
        out = (long long)value;
        return true;
    }

    bool seconds(size_t index, int& frames) {
        double value = 0;
        if (!number(index, "SECONDS", value)) return false;
        if (value < 0 || value > kMaxSeconds)
            return fail("SECONDS in 0.." + std::to_string(int(kMaxSeconds)),
                        "\"" + tokens_[index].text + "\"");
        frames = SecondsToFrames(value);
        return true;
    }

    // Reads two neighbouring tokens. `name` only builds the label for an error: "1" gives "1X" and
    // "1Y" for drag, "C" gives "CX" and "CY" for pinch.
    bool point(size_t index, const std::string& name, double& x, double& y) {
        return number(index, name + "X", x) && number(index + 1, name + "Y", y);
    }

    bool touchId(size_t index) {
        long long id = 0;
        if (!integer(index, "a touch ID", 0, kMaxTouchId, id)) return false;
        cmd_.id = int(id);
        return true;
    }

    // Cuts from the raw line, not from joined tokens, so runs of spaces inside a value survive:
    // `type a  b` keeps both spaces.
    std::string restFrom(size_t index) const { return trimRight(raw_.substr(tokens_[index].offset)); }
    const std::string& word(size_t index) const { return tokens_[index].text; }
    size_t size() const { return tokens_.size(); }

    // Reads a condition from tokens [first, last) (last excluded).
    bool condition(size_t first, size_t last, bool restOfLineAllowed, const ConditionRegistry* extra) {
        if (first >= last) return fail("a condition (state, room, scene, cleared)", "missing argument");
        const std::string& name = word(first);
        // Each name maps to its argument count and whether the arguments are numbers. These are
        // looked up before the registry, so a registry condition of the same name does not replace
        // them.
        static const std::map<std::string, std::pair<int, bool>> documented = {
            {"state", {1, true}}, {"room", {1, true}}, {"scene", {1, false}}, {"cleared", {1, true}}};
        int arity = 0;
        bool numeric = false;
        auto it = documented.find(name);
        if (it != documented.end()) {
            arity = it->second.first;
            numeric = it->second.second;
        } else if (!extra || !extra->arity(name, arity) ||
                   (arity == ConditionRegistry::kRestOfLine && !restOfLineAllowed)) {
            return fail("a condition (state, room, scene, cleared)", "\"" + name + "\"");
        }
        cmd_.condition.name = name;
        const size_t given = last - first - 1;
        // KEY is one word and VALUE is the rest of the line. restFrom ignores `last`, which is
        // right only because the caller that allows this form passes the end of the line as
        // `last`.
        if (arity == ConditionRegistry::kRestOfLine) {
            if (given < 2) return fail(name + " KEY VALUE", "missing argument");
            cmd_.condition.args = {word(first + 1), restFrom(first + 2)};
            return true;
        }
        // For "until state 10" the 10 is taken as SECONDS, so `state` is left with 0 arguments and
        // is refused here.
        if (given != size_t(arity))
            return fail(name + " with " + std::to_string(arity) + " argument" + (arity == 1 ? "" : "s"),
                        std::to_string(given));
        for (size_t i = first + 1; i < last; ++i) {
            if (numeric) {
                long long value = 0;
                // A room state may also be named (`state StatePlay`); it is kept as its number.
                if (name == "state") {
                    if (std::optional<int> named = room_state::FromName(word(i))) {
                        cmd_.condition.args.push_back(std::to_string(*named));
                        continue;
                    }
                }
                // The number is stored in its plain form, so "room 07" and "room 7" give the same
                // argument "7".
                if (!integer(i, name + " INDEX", 0, std::numeric_limits<int>::max(), value)) return false;
                cmd_.condition.args.push_back(std::to_string(value));
            } else {
                cmd_.condition.args.push_back(word(i));
            }
        }
        return true;
    }

    bool parse(const ConditionRegistry* extra);

private:
    const std::string& file_;
    int line_;
    const std::string& raw_;
    std::vector<Token> tokens_;
    ScriptCommand& cmd_;
    std::string& error_;
};

using Kind = ScriptCommand::Kind;

// Each branch sets the kind, checks the count, then fills the fields listed beside that kind in
// ScriptCommand. A new command needs a branch here and a case in ScriptRunner::execute.
bool LineParser::parse(const ConditionRegistry* extra) {
    const std::string& name = word(0);
    long long n = 0;
    if (name == "seed") {
        cmd_.kind = Kind::Seed;
        if (!arguments(1, "seed N")) return false;
        const std::string& text = word(1);
        uint64_t value = 0;
        // Read straight as a 64-bit integer and not through integer(), whose double cannot hold
        // each whole number above 2^53. The unsigned form of from_chars refuses a sign by itself.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            return fail("a whole number 0 or more for N", "\"" + text + "\"");
        cmd_.count = value;
        return true;
    }
    if (name == "roomseed") {
        cmd_.kind = Kind::RoomSeed;
        if (!arguments(1, "roomseed N")) return false;
        const std::string& text = word(1);
        long value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The value is signed here, so from_chars accepts "-5" and the sign needs a test of its
        // own.
        if (ec != std::errc() || end != text.data() + text.size() || value < 0)
            return fail("a whole number 0 or more for N", "\"" + text + "\"");
        cmd_.count = uint64_t(value);
        return true;
    }
    if (name == "online") {
        cmd_.kind = Kind::Online;
        if (!arguments(1, "online on|off")) return false;
        if (word(1) != "on" && word(1) != "off") return fail("on or off", "\"" + word(1) + "\"");
        cmd_.flag = word(1) == "on";
        return true;
    }
    if (name == "server") {
        cmd_.kind = Kind::Server;
        if (!arguments(2, "server HOST PORT") || !integer(2, "PORT", 1, 65535, n)) return false;
        cmd_.text = word(1);
        cmd_.count = uint64_t(n);
        return true;
    }
    if (name == "save") {
        cmd_.kind = Kind::Save;
        if (!atLeast(2, "save KEY VALUE")) return false;
        cmd_.key = word(1);
        // VALUE may contain spaces. It cannot be empty, because atLeast(2) asks for a word there.
        cmd_.text = restFrom(2);
        return true;
    }
    if (name == "unlock") {
        cmd_.kind = Kind::Unlock;
        if (!arguments(1, "unlock N") || !integer(1, "N", 0, kLastRoomIndex, n)) return false;
        cmd_.count = uint64_t(n);
        return true;
    }
    if (name == "start") {
        cmd_.kind = Kind::Start;
        if (!atLeast(1, "start launch|title|room INDEX [timeattack]")) return false;
        // The demo has a command kind of its own and leaves `start` untouched, so it is split off
        // before the StartRequest forms.
        if (word(1) == "demo") {
            cmd_.kind = Kind::StartDemo;
            return arguments(1, "start demo");
        }
        if (word(1) == "launch" || word(1) == "title") {
            if (!arguments(1, "start " + word(1))) return false;
            cmd_.start.kind = word(1) == "launch" ? StartRequest::Kind::Launch : StartRequest::Kind::Title;
            return true;
        }
        if (word(1) != "room") return fail("launch, title, room or demo", "\"" + word(1) + "\"");
        // Counts include the command word: "start room 3" has 3 tokens and "start room 3
        // timeattack" has 4. word(4) is read only when a fifth token exists.
        if (size() < 3) return fail("start room INDEX [timeattack]", "missing argument");
        if (size() > 4) return fail("start room INDEX [timeattack]", "extra argument \"" + word(4) + "\"");
        if (!integer(2, "INDEX", 0, kLastRoomIndex, n)) return false;
        cmd_.start.kind = StartRequest::Kind::Room;
        cmd_.start.room = int(n);
        if (size() == 4) {
            if (word(3) != "timeattack") return fail("timeattack", "\"" + word(3) + "\"");
            cmd_.start.timeAttack = true;
        }
        return true;
    }
    if (name == "wait") {
        cmd_.kind = Kind::Wait;
        if (!arguments(1, "wait N") || !integer(1, "N", 0, kMaxFrames, n)) return false;
        cmd_.frames = int(n);
        return true;
    }
    // Gives the same kind as `wait`, so the runner sees only frames: "waitsec 1.5" becomes 90.
    if (name == "waitsec") {
        cmd_.kind = Kind::Wait;
        return arguments(1, "waitsec S") && seconds(1, cmd_.frames);
    }
    if (name == "until") {
        cmd_.kind = Kind::Until;
        if (!atLeast(2, "until COND SECONDS")) return false;
        // The last word is SECONDS and what lies between is the condition: "until state 3 10" has
        // 4 tokens, so the condition is tokens 1 and 2 and the time is token 3.
        return condition(1, size() - 1, false, extra) && seconds(size() - 1, cmd_.frames);
    }
    if (name == "down" || name == "move" || name == "up") {
        cmd_.kind = name == "down" ? Kind::Down : name == "move" ? Kind::Move : Kind::Up;
        return arguments(3, name + " ID X Y") && touchId(1) && point(2, "", cmd_.x1, cmd_.y1);
    }
    if (name == "tap") {
        cmd_.kind = Kind::Tap;
        return arguments(2, "tap X Y") && point(1, "", cmd_.x1, cmd_.y1);
    }
    if (name == "hold") {
        cmd_.kind = Kind::Hold;
        return arguments(3, "hold X Y SECONDS") && point(1, "", cmd_.x1, cmd_.y1) && seconds(3, cmd_.frames);
    }
    if (name == "drag") {
        cmd_.kind = Kind::Drag;
        return arguments(5, "drag X1 Y1 X2 Y2 SECONDS") && point(1, "1", cmd_.x1, cmd_.y1) &&
               point(3, "2", cmd_.x2, cmd_.y2) && seconds(5, cmd_.frames);
    }
    if (name == "pinch") {
        cmd_.kind = Kind::Pinch;
        if (!arguments(5, "pinch CX CY D1 D2 SECONDS") || !point(1, "C", cmd_.x1, cmd_.y1) ||
            !number(3, "D1", cmd_.x2) || !number(4, "D2", cmd_.y2) || !seconds(5, cmd_.frames))
            return false;
        // A negative distance would put touch 0 on the right of the centre and touch 1 on the
        // left, since the runner places them half the distance to each side.
        if (cmd_.x2 < 0 || cmd_.y2 < 0) return fail("distances 0 or more", "a negative distance");
        return true;
    }
    if (name == "accel") {
        cmd_.kind = Kind::Accel;
        return arguments(3, "accel X Y Z") && number(1, "X", cmd_.x1) && number(2, "Y", cmd_.y1) &&
               number(3, "Z", cmd_.x2);
    }
    if (name == "shake") {
        cmd_.kind = Kind::Shake;
        // One shake takes two frames, so half of kMaxFrames keeps the whole command within the
        // longest wait.
        if (!arguments(1, "shake N") || !integer(1, "N", 0, kMaxFrames / 2, n)) return false;
        cmd_.count = uint64_t(n);
        return true;
    }
    if (name == "expect") {
        cmd_.kind = Kind::Expect;
        if (!atLeast(1, "expect COND")) return false;
        // `effect` and `setting` are taken before the general lookup, so under `expect` these
        // words do not reach the registry. Neither form has its name checked here.
        if (word(1) == "effect") {
            cmd_.kind = Kind::ExpectEffect;
            if (!arguments(2, "expect effect NAME")) return false;
            cmd_.text = word(2);
            return true;
        }
        if (word(1) == "setting") {
            if (!atLeast(3, "expect setting KEY VALUE")) return false;
            cmd_.condition.name = "setting";
            cmd_.condition.args = {word(2), restFrom(3)};
            return true;
        }
        return condition(1, size(), true, extra);
    }
    if (name == "type") {
        cmd_.kind = Kind::Type;
        if (!atLeast(1, "type TEXT")) return false;
        cmd_.text = restFrom(1);
        return true;
    }
    if (name == "key") {
        cmd_.kind = Kind::Key;
        if (!arguments(1, "key return|escape|backspace")) return false;
        static const std::map<std::string, ScriptKey> keys = {{"return", ScriptKey::Return},
                                                              {"escape", ScriptKey::Escape},
                                                              {"backspace", ScriptKey::Backspace}};
        auto it = keys.find(word(1));
        if (it == keys.end()) return fail("return, escape or backspace", "\"" + word(1) + "\"");
        // The name is kept beside the enum value; the runner acts on textKey.
        cmd_.key = word(1);
        cmd_.textKey = it->second;
        return true;
    }
    if (name == "back") {
        cmd_.kind = Kind::Back;
        return arguments(0, "back");
    }
    if (name == "screenshot") {
        cmd_.kind = Kind::Screenshot;
        if (!atLeast(1, "screenshot FILE")) return false;
        cmd_.text = restFrom(1);
        return true;
    }
    return fail("a command", "\"" + name + "\"");
}

} // namespace

// `out` is emptied first and, on failure, still holds the commands before the bad line, so use it
// only when true comes back. `error` is written only on failure.
bool ParsePlayScript(const std::string& text, const std::string& file, const ConditionRegistry* extra,
                     PlayScript& out, ParseError& error) {
    out.file = file;
    out.commands.clear();
    size_t pos = 0;
    int lineNumber = 0;
    // A byte-order mark at the very start is not part of the first command.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    // pos may equal the size: an empty text, or one ending in a newline, gets one last empty line,
    // which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimRight(text.substr(pos, end - pos));
        ++lineNumber;
        pos = end + 1;
        std::vector<Token> tokens = tokenize(line);
        // '#' starts a comment only as the first character of the first word. "wait 5 # pause" is
        // refused with "#" as an extra argument.
        if (tokens.empty() || tokens[0].text[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand cmd;
        cmd.line = lineNumber;
        std::string message;
        LineParser parser(file, lineNumber, line, std::move(tokens), cmd, message);
        if (!parser.parse(extra)) {
            error.line = lineNumber;
            error.message = message;
            return false;
        }
        out.commands.push_back(std::move(cmd));
        if (end == text.size()) break;
    }
    return true;
}

} // namespace front
