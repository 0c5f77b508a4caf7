// The program's options: what each combination turns on, and the ones refused with a message.
#include "front/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using front::CommandLine;
using front::ParseCommandLine;

// Passes argument lists to ParseCommandLine and checks the CommandLine it fills. Lists that belong
// together must parse and set their fields, while broken or conflicting lists must return false
// and leave a message in error. Online, fullscreen and seed are compared as optionals, so a value
// given on the command line can be told from one that was left out.
TEST(CommandLineTest, OptionsOfTheWindowAndTheHeadlessRunner) {
    CommandLine window;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--lang", "ja", "--offline", "--fullscreen"}, window, error)) << error;
    EXPECT_FALSE(window.headless);
    EXPECT_EQ(window.lang, "ja");
    EXPECT_EQ(window.online, std::optional<bool>(false));
    EXPECT_EQ(window.fullscreen, std::optional<bool>(true));

    CommandLine run;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--script", "a.play", "--seed", "7", "--save-dir", "/tmp/s",
                                  "--online", "--strict-art"},
                                 run, error))
        << error;
    EXPECT_TRUE(run.headless);
    EXPECT_EQ(run.script, "a.play");
    EXPECT_EQ(run.seed, std::optional<uint64_t>(7));
    EXPECT_EQ(run.online, std::optional<bool>(true));
    EXPECT_TRUE(run.strictArt);

    CommandLine transfer;
    ASSERT_TRUE(ParseCommandLine({"--export-save", "out.xml", "--save-dir", "/tmp/s"}, transfer, error))
        << error;
    EXPECT_EQ(transfer.exportSave, "out.xml");
    EXPECT_EQ(transfer.saveDir, "/tmp/s");
    // transfer still holds "out.xml" from the parse before. The check for an empty exportSave
    // below shows that a parse replaces old values, so a leftover export can't be mistaken for one
    // given together with this import.
    ASSERT_TRUE(ParseCommandLine({"--import-save", "in.xml"}, transfer, error)) << error;
    EXPECT_EQ(transfer.importSave, "in.xml");
    EXPECT_TRUE(transfer.exportSave.empty());

    CommandLine plain;
    ASSERT_TRUE(ParseCommandLine({}, plain, error));
    EXPECT_FALSE(plain.online); // the internet check measures
}

TEST(CommandLineTest, RefusedCombinations) {
    const std::vector<std::vector<std::string>> bad = {
        {"--headless"},             // no script
        {"--script", "a.play"},     // a script without --headless
        {"--headless", "--script"}, // missing value
        {"--headless", "--script", "a", "--seed", "x"},
        {"--lang"},
        {"--frobnicate"},
        {"--export-save"},
        {"--export-save", "a.xml", "--import-save", "b.xml"}, // one at a time
    };
    // out and error are new for each list, so a message left by one refusal can't satisfy the
    // check for the next.
    for (const auto& args : bad) {
        CommandLine out;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, out, error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
