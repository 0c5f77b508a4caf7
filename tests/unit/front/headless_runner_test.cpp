// The headless runner end to end: exit codes and messages, save directories, strict art, and the golden
// screenshot of the demo scene from the software renderer.
#include "engine/core/Director.h"
#include "engine/io/TextEditBox.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine_render/RenderTestSupport.h"
#include "front/DemoScene.h"
#include "front/GameHooks.h"
#include "front/HeadlessRunner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs short play scripts through front::RunHeadless and checks the exit code, the captured output
// and the files left behind. run() writes the script into a temporary directory made for the test,
// runs it with the current options and hands back the code and stderr. Tests that need a game
// install GameHooks before calling run(), and the script's start command then reaches their start
// hook. The hooks and the Director outlive a single run, so the hooks are reset after each test
// and frame numbers are compared with one read during the test, not with fixed values.
class HeadlessRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = front::MakeTemporaryDirectory("unit-desktop");
        ASSERT_FALSE(dir_.empty());
        // No assets: the demo then has no label, so its pixels depend on the engine alone.
        fs::create_directories(dir_ + "/assets");
        options_.headless = true;
        options_.assetDir = dir_ + "/assets";
    }
    // Several tests install hooks that capture their local variables by reference. Those variables
    // are gone once the test body returns, so the hooks have to be dropped before another test
    // starts a script.
    void TearDown() override {
        front::ResetGameHooks();
        fs::remove_all(dir_);
    }

    // The script is named t.play in every run, which is what the expected messages look for.
    // options_ carries over between calls, so a second run in the same test keeps the save
    // directory or strict setting chosen before the first.
    int run(const std::string& text, std::string* err = nullptr) {
        const std::string path = dir_ + "/t.play";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the runner reads it.
        std::ofstream(path) << text;
        options_.script = path;
        testing::internal::CaptureStderr();
        const int code = front::RunHeadless(options_);
        // The capture is ended even when the caller passes no err, because GoogleTest allows one
        // stderr capture at a time and the next run starts another.
        const std::string captured = testing::internal::GetCapturedStderr();
        if (err) *err = captured;
        return code;
    }

    std::string dir_;
    front::CommandLine options_;
};

// A script that runs through gives 0, an expectation that doesn't hold gives 1, and a script that
// can't be parsed gives 2. The number after t.play is the script line, so the third line is named
// in both the second and the third script.
TEST_F(HeadlessRunnerTest, ExitStatusZeroOneTwo) {
    std::string err;
    EXPECT_EQ(run("start launch\nwait 3\nexpect scene demo\n", &err), 0) << err;
    EXPECT_EQ(run("start launch\nwait 3\nexpect scene title\n", &err), 1);
    EXPECT_NE(err.find("t.play:3: expected scene title, found scene demo"), std::string::npos) << err;
    EXPECT_EQ(run("start launch\nwait 3\nteleport 1 2\n", &err), 2);
    EXPECT_NE(err.find("t.play:3: expected a command, found \"teleport\""), std::string::npos) << err;
    EXPECT_EQ(run("wait\n", &err), 2);
    EXPECT_NE(err.find("t.play:1:"), std::string::npos) << err;
}

TEST_F(HeadlessRunnerTest, ConditionsNoGameRegisteredFailClearly) {
    std::string err;
    EXPECT_EQ(run("start room 0\nuntil state 1 0.1\n", &err), 1);
    EXPECT_NE(err.find("t.play:2: expected state 1 within 0.1 s, found no condition \"state\""),
              std::string::npos)
        << err;
    EXPECT_EQ(run("unlock 3\n", &err), 1);
    EXPECT_NE(err.find("no game installed to unlock rooms"), std::string::npos) << err;
}

TEST_F(HeadlessRunnerTest, SettingsGoToTheSaveDirectoryAndCanBeChecked) {
    options_.saveDir = dir_ + "/save";
    std::string err;
    EXPECT_EQ(run("save bestClearTime 30000\nsave avatarInfo.nickName Kai Lee\nstart launch\n"
                  "expect setting avatarInfo.nickName Kai Lee\n",
                  &err),
              0)
        << err;
    EXPECT_TRUE(fs::exists(dir_ + "/save/UserDefault.xml"));
    // This script saves nothing itself, so the 30000 in its message was kept from the first run.
    EXPECT_EQ(run("expect setting bestClearTime 1\n", &err), 1);
    EXPECT_NE(err.find("found setting bestClearTime 30000"), std::string::npos) << err;
}

TEST_F(HeadlessRunnerTest, ConditionsTheGameRegistersAreParsedAndEvaluated) {
    front::GameHooks hooks;
    int started = 0;
    unsigned long heldAt = 0;
    hooks.start = [&](const front::StartRequest& r, std::string&) {
        // The value stays 0 if the hook is never called and becomes -1 for any other kind of start
        // or a room without time attack. A 7 therefore proves the kind, the flag and the room
        // number together.
        started = r.kind == front::StartRequest::Kind::Room && r.timeAttack ? r.room : -1;
        return true;
    };
    // The condition takes one argument, which arrives as text. found is filled on every call,
    // whether or not the condition holds, and heldAt keeps the frame of the latest call.
    hooks.conditions.add("frames", 1, [&](const front::ConditionArgs& args, std::string& found) {
        const unsigned long now = eng::Director::instance().frameCount();
        found = "frames " + std::to_string(now);
        heldAt = now;
        return now >= std::stoul(args[0]);
    });
    front::InstallGameHooks(std::move(hooks));
    const unsigned long before = eng::Director::instance().frameCount();
    std::string err;
    EXPECT_EQ(run("start room 7 timeattack\nuntil frames " + std::to_string(before + 10) + " 1\n", &err), 0)
        << err;
    EXPECT_EQ(started, 7);
    // heldAt equal to before + 10 means the last evaluation came on the first frame that could
    // satisfy the condition, so the runner neither skipped that frame nor asked again afterwards.
    EXPECT_EQ(heldAt, before + 10);
}

// --trace writes the room's state changes with their frame numbers, once per change; while the game
// waits on the network, frames take at least their 1/60 s of real time.
TEST_F(HeadlessRunnerTest, TraceShowsRoomStatesAndTheNetworkPacesTheClock) {
    front::GameHooks hooks;
    unsigned long startFrame = 0;
    hooks.start = [&](const front::StartRequest&, std::string&) {
        startFrame = eng::Director::instance().frameCount();
        return true;
    };
    const auto framesSinceStart = [&] { return eng::Director::instance().frameCount() - startFrame; };
    // Frames 0 and 1 after the start report no room, frames 2 to 4 report state 1, and later ones
    // state 3. With a start at frame 10 the trace would read "12 room 4 state 1" and then "15 room
    // 4 state 3".
    hooks.roomState = [&](int& room, int& state) {
        const unsigned long n = framesSinceStart();
        if (n < 2) return false; // no room yet
        room = 4;
        state = n < 5 ? 1 : 3;
        return true;
    };
    hooks.networkBusy = [&] { return framesSinceStart() < 13; };
    front::InstallGameHooks(std::move(hooks));
    options_.trace = true;
    testing::internal::CaptureStdout();
    const auto began = std::chrono::steady_clock::now();
    std::string err;
    EXPECT_EQ(run("start launch\nwait 20\n", &err), 0) << err;
    const auto took = std::chrono::steady_clock::now() - began;
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string first = std::to_string(startFrame + 2), second = std::to_string(startFrame + 5);
    EXPECT_NE(out.find(first + " room 4 state 1\n" + second + " room 4 state 3\n"), std::string::npos) << out;
    // The room stays in state 3 for the rest of the wait, so a second "state 3" in the output
    // would mean the trace repeats unchanged states.
    EXPECT_EQ(out.find("state 3", out.find("state 3") + 1), std::string::npos) << out;
    // 12 frames held after the first: a lower bound only, which no machine can beat.
    EXPECT_GE(took, std::chrono::milliseconds(12 * 1000 / 60));
}

// A scene with an open text field that writes down how its editing ended.
class FieldScene : public eng::Scene, public eng::TextEditBoxDelegate {
public:
    // The text is set before the box opens, so "ab" is what editing starts from and what Escape
    // brings back. The limit of 8 counts characters.
    static FieldScene* create() {
        auto* scene = new FieldScene();
        scene->init();
        scene->box = eng::TextEditBox::create({200, 30});
        scene->box->setMaxLength(8);
        scene->box->setDelegate(scene);
        scene->addChild(scene->box);
        scene->box->setText("ab");
        scene->box->open();
        return eng::autoreleased(scene);
    }
    void editBoxEditingDidEnd(eng::TextEditBox* b) override { ended.push_back("end " + b->getText()); }
    void editBoxReturn(eng::TextEditBox*) override { ended.push_back("return"); }
    eng::TextEditBox* box = nullptr;
    std::vector<std::string> ended;
};

TEST_F(HeadlessRunnerTest, TypeAndKeyReachTheOpenTextField) {
    // create() returns an autoreleased scene. This reference keeps it alive after the run, when
    // the test still reads its box and its list of endings.
    eng::RefPtr<FieldScene> scene;
    front::GameHooks hooks;
    hooks.start = [&](const front::StartRequest&, std::string&) {
        scene = FieldScene::create();
        eng::Director::instance().replaceScene(scene.get());
        return true;
    };
    front::InstallGameHooks(std::move(hooks));
    std::string err;
    // Backspace takes one character (not one byte) away; the typed text is cut to the limit; Return
    // ends editing, after which nothing is open to type into.
    EXPECT_EQ(
        run("start launch\nwait 1\nkey backspace\ntype \xC3\xA9t\xC3\xA9 long text\nwait 1\ntype x\n", &err),
        1);
    ASSERT_TRUE(scene);
    // Backspace turns "ab" into "a", and the typed text then fills the box up to 8 characters: a,
    // é, t, é, a space, l, o, n. That is 10 bytes, so a limit counted in bytes would cut earlier.
    // The end of editing is reported before the return.
    EXPECT_EQ(scene->ended, (std::vector<std::string>{"end a\xC3\xA9t\xC3\xA9 lon", "return"}));
    EXPECT_FALSE(scene->box->isOpen());
    EXPECT_NE(err.find("t.play:6: expected an open text field, found none"), std::string::npos) << err;

    scene->ended.clear();
    // The start hook builds a new scene for this run, so the box opens with "ab" again. Escape
    // reports an end of editing but no return.
    EXPECT_EQ(run("start launch\nwait 1\nkey backspace\nkey escape\nwait 1\n", &err), 0) << err;
    EXPECT_EQ(scene->ended, (std::vector<std::string>{"end ab"})); // Escape puts the old text back
}

// A scene with one sprite cut from the transparent half of its texture.
class HollowScene : public eng::Scene {
public:
    static HollowScene* create() {
        auto* scene = new HollowScene();
        scene->init();
        // Eight by four pixels of four bytes each, all transparent at first. The loop sets only
        // the alpha byte of columns 0 to 3; for x = 3, y = 1 that is byte (8 + 3) * 4 + 3 = 47.
        std::vector<uint8_t> pixels(8 * 4 * 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) pixels[(y * 8 + x) * 4 + 3] = 255; // left half opaque
        auto* texture = eng::autoreleased(new eng::Texture2D());
        texture->initWithData(pixels.data(), 8, 4, eng::Size(8, 4));
        // This sprite shows the opaque half and must not be reported. The next one, at x = 4, is
        // the rectangle the strict run has to name.
        scene->addChild(eng::Sprite::createWithTexture(texture, eng::Rect(0, 0, 4, 4)));
        scene->addChild(eng::Sprite::createWithTexture(texture, eng::Rect(4, 0, 4, 4)));
        return eng::autoreleased(scene);
    }
};

TEST_F(HeadlessRunnerTest, StrictArtFailsOnASpriteCutFromNothing) {
    front::GameHooks hooks;
    hooks.start = [](const front::StartRequest&, std::string&) {
        eng::Director::instance().replaceScene(HollowScene::create());
        return true;
    };
    front::InstallGameHooks(std::move(hooks));
    std::string err;
    // The same scene passes without the option, so the failure below comes from strictArt alone.
    EXPECT_EQ(run("start launch\nwait 2\n", &err), 0) << err;
    options_.strictArt = true;
    EXPECT_EQ(run("start launch\nwait 2\n", &err), 1);
    EXPECT_NE(err.find("t.play:2: expected every sprite"), std::string::npos) << err;
    EXPECT_NE(err.find("region of a texture made in memory at rectangle (4, 0, 4, 4)"), std::string::npos)
        << err;
}

TEST_F(HeadlessRunnerTest, TheDemoPassesStrictArt) {
    options_.strictArt = true;
    std::string err;
    EXPECT_EQ(run("start launch\nwaitsec 3\n", &err), 0) << err;
}

// MG_UPDATE_GOLDEN=1 writes the current picture as the new golden file.
TEST_F(HeadlessRunnerTest, DemoSceneMatchesTheGoldenScreenshot) {
    const std::string golden = std::string(MG_TEST_DATA_DIR) + "/desktop/demo_scene.png";
    const std::string shot = dir_ + "/demo.png";
    std::string err;
    // Touch and tilt as well, so the picture shows input reached the scene.
    ASSERT_EQ(
        run("start demo\nwait 20\ntap 100 120\naccel 0.5 -0.8 0\nwait 23\nscreenshot " + shot + "\n", &err),
        0)
        << err;
    // The copy is made only after the script has succeeded. Skipping here matters because a
    // comparison with the file just written would prove nothing.
    if (const char* update = std::getenv("MG_UPDATE_GOLDEN"); update && *update == '1') {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "golden screenshot rewritten: " << golden;
    }
    int gw = 0, gh = 0, sw = 0, sh = 0;
    const std::vector<uint8_t> expected = render_test::ReadWithSdlImage(golden, gw, gh);
    const std::vector<uint8_t> actual = render_test::ReadWithSdlImage(shot, sw, sh);
    ASSERT_FALSE(expected.empty()) << "no golden file " << golden << " (run with MG_UPDATE_GOLDEN=1)";
    ASSERT_EQ(sw, 320);
    ASSERT_EQ(sh, 480);
    ASSERT_EQ(gw, sw);
    ASSERT_EQ(gh, sh);
    size_t differing = 0;
    // A pixel counts once if any of its four bytes differs, with no tolerance. The size checks
    // above keep the index inside both pictures.
    for (size_t i = 0; i < actual.size(); i += 4)
        if (std::memcmp(&actual[i], &expected[i], 4) != 0) ++differing;
    if (differing) {
        // The picture is copied out of dir_ because TearDown deletes that directory, and the
        // failure message would otherwise point to a file that no longer exists.
        const std::string keep = std::string(MG_BINARY_DIR) + "/demo_scene_actual.png";
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << differing << " pixels differ from " << golden << "; this run's picture: " << keep;
    }
}

} // namespace
