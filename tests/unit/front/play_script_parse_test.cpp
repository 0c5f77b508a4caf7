// The play-script parser: every command's form, and the refusals that make the runner exit 2.
#include "front/PlayScript.h"

#include <gtest/gtest.h>

using front::ParseError;
using front::ParsePlayScript;
using front::PlayScript;
using front::ScriptCommand;
using Kind = front::ScriptCommand::Kind;

namespace {

// Parses play scripts given as text and checks the commands or the error that ParsePlayScript
// returns; no script is run. Scripts that must parse go through parseOk or parseOne, while a table
// pairs each broken script with the line and the words its message must contain. Commands come
// back in script order, with durations already turned into frames at 60 a second and conditions
// held as a name with arguments. A ConditionRegistry can be passed in to add a game's own
// conditions to the ones the parser knows.
PlayScript parseOk(const std::string& text, const front::ConditionRegistry* extra = nullptr) {
    PlayScript script;
    ParseError error;
    EXPECT_TRUE(ParsePlayScript(text, "t.play", extra, script, error)) << error.message;
    return script;
}

// The count is checked with EXPECT because GoogleTest's ASSERT macros can't be used in a function
// that returns a value. An empty result gives a default command, so a failed parse is reported
// without indexing an empty vector.
ScriptCommand parseOne(const std::string& line) {
    PlayScript script = parseOk(line);
    EXPECT_EQ(script.commands.size(), 1u);
    return script.commands.empty() ? ScriptCommand{} : script.commands[0];
}

struct BadLine {
    const char* script;
    int line;
    const char* mentions; // a piece of the message
};

class ParseErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ParseErrors, NameTheLineAndWhatWasWrong) {
    const BadLine& c = GetParam();
    PlayScript script;
    ParseError error;
    ASSERT_FALSE(ParsePlayScript(c.script, "t.play", nullptr, script, error));
    EXPECT_EQ(error.line, c.line);
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the file, the line and "expected".
    EXPECT_EQ(error.message.rfind("t.play:" + std::to_string(c.line) + ": expected ", 0), 0u)
        << error.message;
    EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
}

// Several rows sit just past a limit or a form that is accepted elsewhere. Room 26 is refused
// while 25 parses, 70000 is too large for a port, and the 20-digit room seed doesn't fit in 64
// bits. Exponents, decimal commas and nan are refused as numbers, and names are case-sensitive, so
// "Return" fails where "return" works. "until state 1" is one word short, since the state needs
// its argument and until needs its seconds.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrors,
    testing::Values(
        // Unknown commands and conditions.
        BadLine{"jump 1 2", 1, "\"jump\""}, BadLine{"# comment\n\nwait 1\nfly", 4, "\"fly\""},
        BadLine{"until colour red 2", 1, "\"colour\""}, BadLine{"expect", 1, "missing argument"},
        BadLine{"start menu", 1, "\"menu\""}, BadLine{"start room 3 fast", 1, "\"fast\""},
        BadLine{"online maybe", 1, "on or off"},
        // Missing arguments.
        BadLine{"tap 10", 1, "missing argument"}, BadLine{"down 0 1", 1, "missing argument"},
        BadLine{"drag 1 2 3 4", 1, "missing argument"}, BadLine{"pinch 1 2 3 4", 1, "missing argument"},
        BadLine{"save onlykey", 1, "missing argument"}, BadLine{"server localhost", 1, "missing argument"},
        BadLine{"until state 1", 1, "1 argument"}, BadLine{"expect setting key", 1, "missing argument"},
        BadLine{"expect effect", 1, "missing argument"}, BadLine{"screenshot", 1, "missing argument"},
        BadLine{"start room", 1, "missing argument"}, BadLine{"wait 1 2", 1, "extra argument"},
        // Bad numbers.
        BadLine{"wait ten", 1, "\"ten\""}, BadLine{"wait 1.5", 1, "whole number"},
        BadLine{"wait -1", 1, "\"-1\""}, BadLine{"waitsec 1e3", 1, "\"1e3\""},
        BadLine{"tap 1,5 2", 1, "\"1,5\""}, BadLine{"tap 10 nan", 1, "\"nan\""},
        BadLine{"hold 1 2 -0.5", 1, "SECONDS"}, BadLine{"down 999 1 2", 1, "touch ID"},
        BadLine{"seed -4", 1, "\"-4\""}, BadLine{"server h 70000", 1, "PORT"},
        BadLine{"roomseed -4", 1, "\"-4\""}, BadLine{"roomseed 1.5", 1, "\"1.5\""},
        BadLine{"roomseed", 1, "missing argument"}, BadLine{"roomseed 3 4", 1, "extra argument"},
        BadLine{"roomseed 99999999999999999999", 1, "whole number"}, BadLine{"roomseed x", 1, "\"x\""},
        BadLine{"start room 26", 1, "INDEX"}, BadLine{"unlock 99", 1, "N in"},
        BadLine{"until state x 2", 1, "\"x\""}, BadLine{"accel 0 - 0", 1, "\"-\""},
        BadLine{"expect state stateplay", 1, "\"stateplay\""},
        BadLine{"expect room StatePlay", 1, "\"StatePlay\""}, BadLine{"shake 2.5", 1, "whole number"},
        BadLine{"pinch 1 2 -3 4 1", 1, "negative"},
        // Typing and keys.
        BadLine{"type", 1, "missing argument"}, BadLine{"type   ", 1, "missing argument"},
        BadLine{"key", 1, "missing argument"}, BadLine{"key enter", 1, "\"enter\""},
        BadLine{"key Return", 1, "\"Return\""}, BadLine{"key return escape", 1, "extra argument"}));

TEST(PlayScriptParse, TypeTakesTheRestOfTheLineAndKeyOneOfThree) {
    // The literal is split after \xA9 because the following "a" is a hex digit and would be read
    // as part of the escape. The spaces before "Kai" and the space and carriage return at the end
    // are dropped, while the double space inside the text stays.
    PlayScript s = parseOk("type  Kai  the Gr\xC3\xA9"
                           "at \r\ntype 0123456789\nkey return\nkey escape\nkey backspace\n");
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].kind, Kind::Type);
    EXPECT_EQ(s.commands[0].text, "Kai  the Gr\xC3\xA9"
                                  "at");
    EXPECT_EQ(s.commands[1].text, "0123456789");
    EXPECT_EQ(s.commands[2].kind, Kind::Key);
    EXPECT_EQ(s.commands[2].textKey, front::ScriptKey::Return);
    EXPECT_EQ(s.commands[3].textKey, front::ScriptKey::Escape);
    EXPECT_EQ(s.commands[4].textKey, front::ScriptKey::Backspace);
}

TEST(PlayScriptParse, RoomSeedBeforeAndAfterStart) {
    PlayScript s = parseOk("roomseed 7\nstart room 0\nroomseed 9223372036854775807\n");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, Kind::RoomSeed);
    EXPECT_EQ(s.commands[0].count, 7u);
    EXPECT_EQ(s.commands[2].kind, Kind::RoomSeed);
    // This is 2^63 - 1, the largest signed 64-bit value. A double can't hold it exactly, so the
    // check would fail if the seed passed through one on the way.
    EXPECT_EQ(s.commands[2].count, 9223372036854775807ull);
}

TEST(PlayScriptParse, ReadsEveryCommand) {
    PlayScript s = parseOk("\xEF\xBB\xBF# header\n"
                           "seed 18446744073709551615\n"
                           "online on\n"
                           "server 127.0.0.1 10005\n"
                           "save avatarInfo.nickName Kai the  Great  \r\n"
                           "unlock 25\n"
                           "start room 3 timeattack\n"
                           "   \n"
                           "waitsec 0.5\n"
                           "until state 6 10\n"
                           "down 2 10.5 -3\n"
                           "drag 1 2 3 4 .25\n"
                           "pinch 160 240 40 200 1\n"
                           "accel 0.5 -0.5 +0\n"
                           "shake 3\n"
                           "expect setting bestClearTime 30 000\n"
                           "expect effect door_open\n"
                           "screenshot out dir/shot.png\n");
    ASSERT_EQ(s.commands.size(), 16u);
    EXPECT_EQ(s.commands[0].kind, Kind::Seed);
    // The largest unsigned 64-bit value, so the whole range of seeds is read without overflow.
    EXPECT_EQ(s.commands[0].count, 18446744073709551615ull);
    EXPECT_EQ(s.commands[0].line, 2);
    EXPECT_TRUE(s.commands[1].flag);
    EXPECT_EQ(s.commands[2].text, "127.0.0.1");
    EXPECT_EQ(s.commands[2].count, 10005u);
    EXPECT_EQ(s.commands[3].key, "avatarInfo.nickName");
    EXPECT_EQ(s.commands[3].text, "Kai the  Great"); // the rest of the line, inner spaces kept
    EXPECT_EQ(s.commands[4].count, 25u);
    EXPECT_EQ(s.commands[5].start.kind, front::StartRequest::Kind::Room);
    EXPECT_EQ(s.commands[5].start.room, 3);
    EXPECT_TRUE(s.commands[5].start.timeAttack);
    // waitsec has no kind of its own here: 0.5 seconds becomes a Wait of 0.5 * 60 = 30 frames, the
    // same command that wait gives.
    EXPECT_EQ(s.commands[6].kind, Kind::Wait);
    EXPECT_EQ(s.commands[6].frames, 30);
    EXPECT_EQ(s.commands[6].line, 9);
    // The last word of until is the time limit and not part of the condition. "state 6 10" splits
    // into the condition "state 6" and 10 seconds, or 600 frames.
    EXPECT_EQ(s.commands[7].condition.text(), "state 6");
    EXPECT_EQ(s.commands[7].frames, 600);
    EXPECT_EQ(s.commands[8].id, 2);
    EXPECT_DOUBLE_EQ(s.commands[8].x1, 10.5);
    EXPECT_DOUBLE_EQ(s.commands[8].y1, -3);
    // A number may start with its decimal point: .25 seconds is 15 frames.
    EXPECT_EQ(s.commands[9].frames, 15);
    EXPECT_DOUBLE_EQ(s.commands[10].x2, 40);
    EXPECT_DOUBLE_EQ(s.commands[10].y2, 200);
    EXPECT_DOUBLE_EQ(s.commands[11].x1, 0.5);
    EXPECT_EQ(s.commands[12].count, 3u);
    EXPECT_EQ(s.commands[13].condition.name, "setting");
    // The value of a setting is the rest of the line, so "30 000" stays one argument in spite of
    // its space.
    EXPECT_EQ(s.commands[13].condition.args, (std::vector<std::string>{"bestClearTime", "30 000"}));
    EXPECT_EQ(s.commands[14].kind, Kind::ExpectEffect);
    EXPECT_EQ(s.commands[14].text, "door_open");
    EXPECT_EQ(s.commands[15].text, "out dir/shot.png");
}

// A room state may be named instead of numbered; the condition then holds the number the game compares.
TEST(PlayScriptParse, RoomStatesByName) {
    PlayScript s =
        parseOk("until state StateBeforePlay 1\nuntil state StatePlay 5\nexpect state StateMoveToDoor\n"
                "expect state StateWaitDelete\nexpect state 3\n");
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].condition.text(), "state 0");
    EXPECT_EQ(s.commands[1].condition.text(), "state 1");
    EXPECT_EQ(s.commands[2].condition.text(), "state 3");
    EXPECT_EQ(s.commands[3].condition.text(), "state 6");
    // The number 3 gives the same text as StateMoveToDoor above, so whatever evaluates the
    // condition sees no difference between the two spellings.
    EXPECT_EQ(s.commands[4].condition.text(), "state 3");
}

TEST(PlayScriptParse, SecondsRoundToFrames) {
    // Seconds go to the nearest frame: 0.0083 * 60 is 0.498 and gives 0, while 0.0084 * 60 is
    // 0.504 and gives 1. A very short wait can therefore last no frames at all.
    EXPECT_EQ(parseOne("waitsec 0.0083").frames, 0);
    EXPECT_EQ(parseOne("waitsec 0.0084").frames, 1);
    EXPECT_EQ(parseOne("waitsec 2").frames, 120);
    EXPECT_EQ(parseOne("hold 1 1 0.1").frames, 6);
}

TEST(PlayScriptParse, StartForms) {
    EXPECT_EQ(parseOne("start launch").start.kind, front::StartRequest::Kind::Launch);
    EXPECT_EQ(parseOne("start title").start.kind, front::StartRequest::Kind::Title);
    // 25 is the highest room number accepted, since the table of errors refuses 26. Without the
    // word timeattack the flag stays false.
    const ScriptCommand room = parseOne("start room 25");
    EXPECT_EQ(room.start.room, 25);
    EXPECT_FALSE(room.start.timeAttack);
}

TEST(PlayScriptParse, ConditionsTheGameRegistersParseWithTheirArity) {
    front::ConditionRegistry registry;
    // Only the name and the count of 2 matter to these checks. The callback is there because a
    // condition needs one, and its result is not looked at.
    registry.add("coins", 2, [](const front::ConditionArgs&, std::string&) { return true; });
    // The registered count tells the parser where the arguments end: "red" and "3" belong to
    // coins, and 1.5 is the time limit, 1.5 * 60 = 90 frames.
    PlayScript s = parseOk("until coins red 3 1.5\nexpect coins blue 4\n", &registry);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].condition.text(), "coins red 3");
    EXPECT_EQ(s.commands[0].frames, 90);

    PlayScript script;
    ParseError error;
    // One argument where two were registered is refused. The line after it has both arguments but
    // no registry, so there the name itself is unknown.
    EXPECT_FALSE(ParsePlayScript("expect coins red", "t.play", &registry, script, error));
    EXPECT_FALSE(ParsePlayScript("expect coins red 1", "t.play", nullptr, script, error));
}

} // namespace
