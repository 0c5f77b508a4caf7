/*
 * Tests the asset generator from both ends. A fixture runs the whole generator once on the recipes
 * of the source tree, and its tests read back the files that run wrote, while the plain tests feed
 * short recipe texts to the parsers, the painter, the font and the header writers. The fixture's
 * folder, result and error text are static and shared, so its tests only read that folder and send
 * further runs to temporary folders of their own. Bad input is judged by the diagnostics it
 * leaves, and pictures by their decoded RGBA pixels. The two tests that import a system font skip
 * themselves where it is not installed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <png.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/assetgen/ArtPainter.h"
#include "tools/assetgen/ArtRecipe.h"
#include "tools/assetgen/CodeNames.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/PixelFont.h"
#include "tools/assetgen/SoundRecipe.h"
#include "tools/assetgen/StringTable.h"
#include "tools/assetgen/Utf8.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// MG_SOURCE_DIR must be defined as a string when this file is compiled; it points the tests at the
// real recipes of the source tree instead of copies.
const fs::path kRecipes = fs::path(MG_SOURCE_DIR) / "assets";

// Reads in binary mode so that bytes are compared exactly as stored. A file that cannot be opened
// gives an empty string and no error, so a caller that must tell missing from empty has to check
// for existence first.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system temp dir, removed with the object.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag) {
        // The tag keeps the folders of one process apart and the process id keeps test processes
        // running side by side apart. Two live objects with the same tag would share a folder, and
        // the second constructor would wipe what the first one holds.
        path = fs::temp_directory_path() / ("mg_assetgen_" + tag + "_" + std::to_string(::getpid()));
        // A run that crashed may have left a folder with the same process id behind; its old files
        // must not be taken for fresh output.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A decoded PNG with four bytes per pixel and no padding between rows. Pixel (x, y) starts at (y *
// width + x) * 4 and its alpha is the fourth byte: in a picture 16 wide, pixel (3, 2) starts at (2
// * 16 + 3) * 4 = 140 and its alpha is at 143.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // One pixel with any alpha above 0 makes this false, so it tells "nothing was drawn here" and
    // not "this is fully covered". The rectangle is not checked against the picture: callers must
    // first make sure that it lies inside, or the index runs past the buffer. A rectangle of no
    // area counts as transparent.
    bool TransparentAt(int x, int y, int w, int h) const {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (rgba[(static_cast<size_t>(j) * width + i) * 4 + 3] != 0) return false;
        return true;
    }
};

// Uses libpng's simplified API, which works in two steps: the first reads the header, the second
// decodes into a buffer of the format asked for in between. Whatever the file's own pixel format
// is, the result is 8-bit RGBA. Returns false when either step fails.
bool LoadPng(const fs::path& p, Picture& out) {
    png_image image{};
    // libpng refuses an image struct whose version is not set, so this has to come before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    // Must be set after the header is read, which fills in the file's own format, and before the
    // size is computed below, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // Width * height * 4 bytes for RGBA; a picture of 8 by 4 takes 128.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which the index formula of Picture relies
    // on. No background colour is needed because the alpha channel is kept.
    bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The generated asset folder, built once for the whole suite.
class GeneratedAssets : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the fixture. The outcome is stored
    // instead of asserted here, and every test of the fixture starts by asserting ok_, so a failed
    // run shows up in each of them with the generator's own messages.
    static void SetUpTestSuite() {
        dir_ = new TempDir("suite");
        Diagnostics diag;
        ok_ = Generator().Run(kRecipes.string(), dir_->path.string(), diag);
        errors_ = diag.Joined();
    }
    // Deleting the object removes the folder from disk, so nothing may read Out() after this.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them dir_ is null.
    static fs::path Out() { return dir_->path; }

    // Static because GoogleTest makes a new fixture object for each test, while the generated
    // folder has to outlive them all.
    static TempDir* dir_;
    static bool ok_;
    static std::string errors_;
};
TempDir* GeneratedAssets::dir_ = nullptr;
bool GeneratedAssets::ok_ = false;
std::string GeneratedAssets::errors_;

// Runs the art part of the generator on recipe texts given in the test.
struct ArtRun {
    Palette palette;
    PixelFont font;
    Diagnostics diag;
    // Sets up a minimal palette and font so that tests do not depend on the real recipes. Their
    // diagnostics go to the same list as those of the recipes under test, so a mistake in these
    // texts would appear first in it.
    ArtRun() {
        RecipeLines p;
        // Only K, W and R exist here. Tests use other letters, such as Q and Z, as colours that
        // are not in the palette.
        p.LoadText("palette.txt", "K 0 0 0\nW 255 255 255\nR 200 0 0\n");
        palette.Parse(p, diag);
        RecipeLines f;
        // The single glyph is 2 wide and 2 high, with one dot at its top left and a full bottom
        // row. Tests that check text positions count on these dots.
        f.LoadText("font.txt", "font dot_font.fnt height 2 base 2\nglyph A\nX.\nXX\nend\n");
        font.Parse(f, diag);
    }
    // Parses the files in the order given, then runs the checks on the whole book. The order
    // matters to tests on conflicts, where the later file is the one reported. The book must have
    // been built on this object's palette.
    bool Parse(const std::vector<std::pair<std::string, std::string>>& files, ArtBook& book) {
        bool ok = true;
        for (const auto& [name, text] : files) {
            RecipeLines lines;
            lines.LoadText(name, text);
            // Parse stands on the left of && so that it still runs after an earlier file has
            // failed; the other way round, the remaining files would be skipped.
            ok = book.Parse(lines, diag) && ok;
        }
        // Check also runs after a parse error, for the same reason, so its findings join those of
        // the parser.
        return book.Check(diag) && ok;
    }
};

} // namespace

TEST_F(GeneratedAssets, GeneratesEverythingWithoutErrors) {
    ASSERT_TRUE(ok_) << errors_;
    std::vector<std::string> names = {"game_dot.png",
                                      "system_dot.png",
                                      "system.png",
                                      "Default.png",
                                      "loading.png",
                                      "pr_badge.png",
                                      "recommend_shadow.png",
                                      "apps_frame.png",
                                      "my_ad_0_offline.png",
                                      "my_ad_0.png",
                                      "game_feat_icon.png",
                                      "screen_option.png",
                                      "screen_howto.png",
                                      "avatar_000.png",
                                      "avatar_014.png",
                                      "edit_box.png",
                                      "screen_ranking_back.png",
                                      "screen_ranking_myline.png",
                                      "game_center_button.png",
                                      "dot_font.fnt",
                                      "dot_font.png",
                                      "atlas_rects.txt",
                                      "strings/en.txt",
                                      "strings/ja.txt",
                                      "bgm1.ogg",
                                      "bgm2.ogg",
                                      "bgm3.ogg",
                                      "se80.ogg"};
    // Starts at 1 because avatar_000.png is already in the list above, as is avatar_014.png, which
    // closes the row.
    for (int i = 1; i <= 13; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "avatar_%03d.png", i);
        names.push_back(buf);
    }
    // Two-digit keys from se00 to se21; se80 stands apart and is listed by hand.
    for (int i = 0; i <= 21; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "se%02d.ogg", i);
        names.push_back(buf);
    }
    // EXPECT and not ASSERT, so that one run reports every missing file.
    for (const auto& n : names) EXPECT_TRUE(fs::exists(Out() / n)) << n;
}

// Guards against output that depends on time, addresses, hash order or leftover state: a second
// run over the same recipes must give the same bytes in every file of the first.
TEST_F(GeneratedAssets, SameRecipesGiveSameBytes) {
    ASSERT_TRUE(ok_) << errors_;
    // A folder of its own, so that the second run neither finds nor overwrites the files it is
    // compared with.
    TempDir second("again");
    Diagnostics diag;
    ASSERT_TRUE(Generator().Run(kRecipes.string(), second.path.string(), diag)) << diag.Joined();
    size_t compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(Out())) {
        if (!e.is_regular_file()) continue;
        // The path relative to the output folder carries subfolders such as strings/ along, so
        // each file is compared with its counterpart at the same place.
        fs::path rel = fs::relative(e.path(), Out());
        // Needed before the comparison, since ReadFile gives an empty string for a missing file,
        // which would equal an empty one.
        ASSERT_TRUE(fs::exists(second.path / rel)) << rel;
        EXPECT_EQ(ReadFile(e.path()), ReadFile(second.path / rel)) << rel << " differs between two runs";
        ++compared;
    }
    // Without a lower bound, the loop would also pass on a folder with nothing in it.
    EXPECT_GT(compared, 40u);
}

// Ties the rectangle list to the pictures: each row must lie inside its PNG and have at least one
// pixel that is not fully transparent.
TEST_F(GeneratedAssets, EveryListedRectangleIsDrawn) {
    ASSERT_TRUE(ok_) << errors_;
    std::istringstream list(ReadFile(Out() / "atlas_rects.txt"));
    std::map<std::string, Picture> pictures;
    std::string line;
    int rows = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string file, name;
        int x, y, w, h;
        // A row reads FILE X Y W H NAME, separated by blanks. A row with a missing or non-numeric
        // field stops the test, because the values below would mean nothing.
        ASSERT_TRUE(in >> file >> x >> y >> w >> h >> name) << line;
        // Each PNG is decoded once and kept, since many rows refer to the same atlas.
        if (!pictures.count(file)) {
            ASSERT_TRUE(LoadPng(Out() / file, pictures[file])) << file;
        }
        const Picture& p = pictures[file];
        // These bounds must be asserted before TransparentAt, which indexes the pixels without
        // checking.
        ASSERT_LE(x + w, p.width) << line;
        ASSERT_LE(y + h, p.height) << line;
        EXPECT_FALSE(p.TransparentAt(x, y, w, h)) << line << " is fully transparent";
        ++rows;
    }
    EXPECT_GT(rows, 60);
}

// Rectangles the game cuts from the atlases; the atlases must be powers of two and hold them all
// (including rooms whose art is still to come), and the ones drawn so far must not be empty.
TEST_F(GeneratedAssets, AtlasesHoldTheRectanglesTheGameCuts) {
    ASSERT_TRUE(ok_) << errors_;
    struct Cut {
        const char* file;
        int x, y, w, h;
        // When false, the atlas only has to be large enough for the rectangle; its pixels are not
        // looked at. Set it to true once the art is drawn.
        bool drawnNow;
    };
    // Written out by hand instead of being read from atlas_rects.txt, so that a recipe that moves
    // or shrinks a picture fails here even though the generated list would agree with it. Several
    // entries overlap or lie inside others on purpose, as the same pixels are cut in more than one
    // way.
    const Cut cuts[] = {
        {"game_dot.png", 64, 40, 1, 1, true},        {"game_dot.png", 8, 65, 7, 7, true},
        {"game_dot.png", 24, 65, 7, 7, true},        {"game_dot.png", 52, 64, 9, 8, true},
        {"game_dot.png", 8, 75, 50, 5, true},        {"game_dot.png", 8, 28, 16, 20, true},
        {"game_dot.png", 32, 28, 16, 20, true},      {"game_dot.png", 8, 8, 15, 16, true},
        {"game_dot.png", 24, 8, 15, 16, true},       {"game_dot.png", 40, 8, 15, 16, true},
        {"game_dot.png", 56, 8, 15, 16, true},       {"game_dot.png", 72, 8, 15, 16, true},
        {"game_dot.png", 89, 8, 15, 16, true},       {"game_dot.png", 880, 942, 144, 26, true},
        {"game_dot.png", 8, 248, 144, 184, true},    {"game_dot.png", 920, 396, 32, 36, true},
        {"game_dot.png", 96, 56, 18, 18, true},      {"game_dot.png", 72, 64, 18, 18, true},
        {"game_dot.png", 96, 29, 16, 19, true},      {"game_dot.png", 157, 32, 13, 13, true},
        {"game_dot.png", 120, 64, 32, 16, true},     {"game_dot.png", 120, 40, 32, 16, true},
        {"game_dot.png", 120, 15, 32, 18, true},     {"game_dot.png", 139, 1, 10, 8, true},
        {"game_dot.png", 160, 8, 16, 16, true},      {"game_dot.png", 182, 8, 20, 16, true},
        {"game_dot.png", 174, 32, 11, 11, true},     {"game_dot.png", 176, 32, 7, 11, true},
        {"game_dot.png", 16, 16, 1, 1, true},        {"game_dot.png", 42, 8, 11, 16, true},
        {"game_dot.png", 26, 8, 11, 16, true},       {"game_dot.png", 58, 8, 11, 16, true},
        {"game_dot.png", 768, 632, 256, 304, false}, {"game_dot.png", 464, 824, 245, 184, false},
        {"game_dot.png", 8, 976, 144, 32, false},    {"game_dot.png", 848, 88, 160, 16, false},
        {"system_dot.png", 0, 0, 160, 240, true},    {"system_dot.png", 168, 0, 160, 240, true},
        {"system_dot.png", 168, 280, 160, 76, true}, {"system_dot.png", 30, 40, 100, 10, true},
        {"system_dot.png", 168, 248, 160, 32, true}, {"system_dot.png", 168, 360, 160, 32, true},
        {"system_dot.png", 168, 400, 160, 49, true}, {"system_dot.png", 8, 381, 96, 17, true},
        {"system_dot.png", 8, 400, 96, 17, true},    {"system_dot.png", 8, 419, 96, 16, true},
        {"system_dot.png", 8, 267, 96, 17, true},    {"system_dot.png", 8, 286, 96, 17, true},
        {"system_dot.png", 8, 305, 96, 17, true},    {"system_dot.png", 8, 324, 96, 17, true},
        {"system_dot.png", 8, 343, 96, 17, true},    {"system_dot.png", 336, 36, 160, 24, true},
        {"system_dot.png", 336, 108, 160, 24, true}, {"system_dot.png", 364, 8, 25, 25, true},
        {"system_dot.png", 390, 6, 29, 29, true},    {"system_dot.png", 334, 6, 29, 29, true},
        {"system_dot.png", 336, 400, 128, 32, true}, {"system.png", 8, 328, 304, 96, true},
        {"system.png", 324, 5, 56, 56, true},        {"system.png", 452, 68, 56, 56, true},
        {"system.png", 196, 60, 1, 1, true},         {"system.png", 132, 52, 24, 32, true},
        {"system.png", 156, 52, 24, 32, true},       {"system.png", 0, 96, 224, 16, true},
        {"system.png", 48, 0, 40, 40, true},         {"system.png", 96, 0, 40, 40, true},
        {"system.png", 0, 48, 40, 40, true},         {"system.png", 44, 48, 40, 40, true},
        {"system.png", 120, 64, 8, 8, true},         {"system.png", 4, 196, 264, 56, true},
        {"system.png", 2, 146, 44, 44, true},        {"system.png", 50, 146, 44, 44, true},
        {"system.png", 98, 146, 44, 44, true},       {"system.png", 144, 0, 48, 48, true},
        {"system.png", 200, 0, 48, 48, true},        {"avatar_000.png", 0, 0, 18, 18, true},
        {"avatar_000.png", 1, 1, 16, 16, true},      {"avatar_000.png", 1, 18, 16, 16, true},
        {"avatar_000.png", 253, 126, 16, 16, true},  {"avatar_000.png", 181, 19, 90, 124, true},
        {"avatar_000.png", 42, 8, 1, 1, true},       {"avatar_000.png", 73, 1, 16, 16, true},
    };
    std::map<std::string, Picture> pictures;
    for (const auto& c : cuts) {
        if (!pictures.count(c.file)) {
            ASSERT_TRUE(LoadPng(Out() / c.file, pictures[c.file])) << c.file;
            const Picture& p = pictures[c.file];
            // avatar_000.png is exempt from the power-of-two rule; only its bounds and pixels are
            // checked.
            if (std::string(c.file) != "avatar_000.png") {
                // A power of two has a single bit set, so clearing the lowest set bit leaves 0:
                // 1024 & 1023 is 0, while 320 & 319 is 256.
                EXPECT_EQ(p.width & (p.width - 1), 0) << c.file;
                EXPECT_EQ(p.height & (p.height - 1), 0) << c.file;
            }
        }
        const Picture& p = pictures[c.file];
        std::string where = std::string(c.file) + " " + std::to_string(c.x) + "," + std::to_string(c.y);
        // Checked for every entry, drawn or not, and before the pixels are read.
        ASSERT_LE(c.x + c.w, p.width) << where;
        ASSERT_LE(c.y + c.h, p.height) << where;
        if (c.drawnNow) {
            EXPECT_FALSE(p.TransparentAt(c.x, c.y, c.w, c.h)) << where << " is not drawn";
        }
    }
    // The frame pixel is also the "black cover" of dark rooms.
    const Picture& game = pictures["game_dot.png"];
    // Pixel (64, 40), the same one as the first entry of the table, which has already proved that
    // the picture reaches that far.
    const uint8_t* frame = &game.rgba[(40u * game.width + 64u) * 4];
    // The channels are unsigned bytes, so a sum of 0 means that all three are 0: pure black, and
    // by the next check fully opaque.
    EXPECT_EQ(frame[0] + frame[1] + frame[2], 0);
    EXPECT_EQ(frame[3], 255);
}

// Every bad recipe must be refused with a first diagnostic that carries the file, the line and a
// telling part of the message, so that an artist can go straight to the mistake.
TEST(AssetRecipes, MalformedRecipesNameTheirFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // Each text has one mistake. In "does not fit" the rect runs from 6 to 6 + 4 = 10 on a canvas
    // of 8; in the unit case a width of 3 is not a multiple of 2; the last view lies in a canvas
    // where no rect is drawn.
    const Case cases[] = {
        {"rect a 0 0 2 2\n  fill K\nend\n", 1, "before any 'canvas'"},
        {"canvas a.png 8 8\nrect a 0 0 2 2\n  fill Q\nend\n", 3, "palette colour"},
        {"canvas a.png 8 8\nrect a 0 0 2 2\n  box 0 0 1\nend\n", 3, "takes 5 arguments"},
        {"canvas a.png 8 8\nrect a 0 0 2 2\n  splat K\nend\n", 3, "unknown drawing"},
        {"canvas a.png 8 8\n\nrect a 6 6 4 4\n  fill K\nend\n", 3, "does not fit"},
        {"canvas a.png 8 8\nrect a 0 0 2 2\n  fill K\n", 2, "has no 'end'"},
        {"canvas a.png 8 8\nrect a 0 0 4 4\n  grid 0 0\n  KZ\n  end\nend\n", 4, "not in the palette"},
        {"canvas a.png 8 8\nrect a 0 0 4 4\n  text 0 0 K \"A\nend\n", 3, "unterminated quote"},
        {"canvas a.png 8 8 unit 2\nrect a 0 0 3 4\n  fill K\nend\n", 2, "multiple of its unit"},
        {"canvas a.png 8 x\n", 1, "canvas needs"},
        {"canvas a.png 8 8\nview v 0 0 2 2\n", 2, "does not lie inside"},
        // Rectangles become C++ names: art::PICTURE::NAME.
        {"canvas a.png 8 8\nrect 2door 0 0 2 2\n  fill K\nend\n", 2, "not a code name"},
        {"canvas a.png 8 8\nrect new 0 0 2 2\n  fill K\nend\n", 2, "not a code name"},
        {"canvas a-b.png 8 8\nrect a 0 0 2 2\n  fill K\nend\n", 1, "needs a name of letters"},
    };
    for (const auto& c : cases) {
        // A new run for each case, so that diagnostics of one text cannot be mistaken for those of
        // the next.
        ArtRun run;
        ArtBook book(run.palette);
        EXPECT_FALSE(run.Parse({{"art/bad.txt", c.text}}, book)) << c.text;
        ASSERT_TRUE(run.diag.HasErrors()) << c.text;
        // Only the first diagnostic is pinned down; further ones that follow from it are allowed.
        const Diagnostic& d = run.diag.Items().front();
        EXPECT_EQ(d.file, "art/bad.txt") << c.text;
        EXPECT_EQ(d.line, c.line) << c.text << " -> " << d.ToString();
        EXPECT_NE(d.message.find(c.message), std::string::npos) << c.text << " -> " << d.ToString();
    }
}

// The door covers 0 to 7 and the sofa 4 to 11 on both axes, so they share the square from 4 to 7.
// The clash can only be seen once both files are in the same book.
TEST(AssetRecipes, OverlappingRectanglesFromTwoFilesAreReported) {
    ArtRun run;
    ArtBook book(run.palette);
    EXPECT_FALSE(run.Parse({{"art/one.txt", "canvas a.png 16 16\nrect door 0 0 8 8\n  fill K\nend\n"},
                            {"art/two.txt", "canvas a.png 16 16\n\nrect sofa 4 4 8 8\n  fill W\nend\n"}},
                           book));
    // Exactly one entry: the clash is reported once, at the rect that came later, and not again
    // from the side of the earlier one.
    ASSERT_EQ(run.diag.Items().size(), 1u) << run.diag.Joined();
    const Diagnostic& d = run.diag.Items()[0];
    EXPECT_EQ(d.file, "art/two.txt");
    EXPECT_EQ(d.line, 3);
    EXPECT_NE(d.message.find("'door'"), std::string::npos) << d.ToString();
    // The message points back to the earlier rect as FILE:LINE, so both places can be found from
    // one report.
    EXPECT_NE(d.message.find("art/one.txt:2"), std::string::npos) << d.ToString();
}

// Several files may repeat a shared rect, but only with the same content. Each block below starts
// with fresh state.
TEST(AssetRecipes, RepeatedIdenticalRectangleIsMergedAndChangedOneIsRefused) {
    const std::string door = "canvas a.png 16 16\nrect door 0 0 8 8\n  fill K\nend\n";
    {
        ArtRun run;
        ArtBook book(run.palette);
        EXPECT_TRUE(run.Parse({{"art/one.txt", door}, {"art/two.txt", door}}, book)) << run.diag.Joined();
        // The second definition is accepted without adding a second rect of the same name.
        EXPECT_EQ(book.Canvases().at("a.png").rects.size(), 1u);
    }
    {
        ArtRun run;
        ArtBook book(run.palette);
        // The same name and place but filled with W instead of K: which one should win is
        // undecidable, so the book refuses the pair.
        EXPECT_FALSE(run.Parse({{"art/one.txt", door},
                                {"art/two.txt", "canvas a.png 16 16\nrect door 0 0 8 8\n  fill W\nend\n"}},
                               book));
        EXPECT_NE(run.diag.Joined().find("already defined differently"), std::string::npos)
            << run.diag.Joined();
    }
    {
        // A view inside a drawn rect may overlap it; a canvas declared with another size may not.
        ArtRun run;
        ArtBook book(run.palette);
        EXPECT_TRUE(run.Parse({{"art/one.txt", door + "view knob 2 2 2 2\n"}}, book)) << run.diag.Joined();
        // This book shares the run, and so the diagnostics, with the one before it; the return
        // value is what tells them apart here.
        ArtBook other(run.palette);
        EXPECT_FALSE(run.Parse({{"art/one.txt", door}, {"art/two.txt", "canvas a.png 32 16\n"}}, other));
    }
}

// One small canvas holds three cases: a mirror, its source, and a rect whose only step draws with
// '.', which leaves it transparent.
TEST(AssetRecipes, PainterMirrorsCopiesAndFindsEmptyRectangles) {
    // The mirror is listed before its source: sources are painted first whatever the order.
    ArtRun ok;
    ArtBook good(ok.palette);
    ASSERT_TRUE(ok.Parse({{"art/a.txt", "canvas a.png 12 4\nrect right 4 0 4 4\n  mirror left\nend\n"
                                        "rect left 0 0 4 4\n  px 0 0 R\n  box 0 3 4 1 K\nend\n"
                                        "rect hole 8 0 4 4\n  box 0 0 4 4 .\nend\n"}},
                         good))
        << ok.diag.Joined();
    Canvas canvas(12, 4);
    ArtPainter painter(ok.palette, ok.font);
    // Paint reports failure because of 'hole', yet the other rects are painted all the same, and
    // the pixel checks below depend on that.
    EXPECT_FALSE(painter.Paint(good.Canvases().at("a.png"), canvas, ok.diag));
    EXPECT_NE(ok.diag.Joined().find("'hole' of a.png is fully transparent"), std::string::npos)
        << ok.diag.Joined();
    // Mirroring swaps left and right within the 4 columns: column 0 of 'left' lands in column 3 of
    // 'right', which starts at x 4, so the red dot ends up at x 7.
    EXPECT_EQ(canvas.At(7, 0), (Rgba{200, 0, 0, 255}));
    // The counterpart of column 3 in the top row of 'left', where nothing was drawn; a plain copy
    // would have put the red dot here.
    EXPECT_EQ(canvas.At(4, 0).a, 0);
    // The bottom row of 'left' is a full black box, which looks the same mirrored.
    EXPECT_EQ(canvas.At(4, 3), (Rgba{0, 0, 0, 255}));
}

// Keeps the two languages interchangeable: the same keys, and in each text the conversions that
// the caller passes arguments for. A wrong or extra conversion in a translation would read
// arguments that were never passed.
TEST(AssetStrings, BothLanguagesHaveTheSameKeysAndPlaceholders) {
    StringTable en, ja;
    Diagnostics diag;
    RecipeLines a, b;
    ASSERT_TRUE(a.Load((kRecipes / "strings/en.txt").string()));
    ASSERT_TRUE(b.Load((kRecipes / "strings/ja.txt").string()));
    ASSERT_TRUE(en.Parse(a, diag) && ja.Parse(b, diag)) << diag.Joined();
    // Checked in both directions, since either table could hold a key that the other lacks.
    for (const auto& [key, value] : en.Entries()) EXPECT_TRUE(ja.Has(key)) << key << " missing in ja.txt";
    for (const auto& [key, value] : ja.Entries()) EXPECT_TRUE(en.Has(key)) << key << " missing in en.txt";

    // The conversions each text must carry, in order, because the game fills exactly these.
    const std::map<std::string, std::vector<std::string>> formats = {
        {"StageClearTweetText", {"%d"}}, {"StageClearTweetTextTimeAtack", {"%02d", "%02d", "%02d"}},
        {"AppURLFormatGoogle", {"%s"}},  {"AppURLFormatAmazon", {"%s"}},
        {"tweetFormat", {"%s"}},         {"avatarMessage3", {"%s"}},
        {"avatarMessage4", {"%s"}},      {"avatarMessage7", {"%s"}},
        {"hintTitle", {"%d", "%d"}},     {"shareTweetURL", {"%s"}},
        {"sharePostURL", {"%s"}},        {"saveFailedNotice", {"%s"}},
    };
    // Lists the conversions of a text in order: a '%', the digits after it and one more character.
    // In "%02d:%02d" the first starts at 0, its digits end at 3, and substr(0, 4) gives "%02d";
    // the search goes on at the colon. Flags other than digits are not understood, so "%-5d" would
    // be listed as "%-".
    auto conversions = [](const std::string& s) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '%') continue;
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) != 0)) ++j;
            out.push_back(s.substr(i, j - i + 1));
            // Resumes after the conversion's last character. For "%%" this keeps the second sign
            // from starting another conversion; the pair is listed as "%%" and so has to be
            // expected like any other.
            i = j;
        }
        return out;
    };
    for (const auto* table : {&en, &ja})
        for (const auto& [key, value] : table->Entries()) {
            auto it = formats.find(key);
            // A key that is not in the map must have no conversions at all, so a stray percent
            // sign in an ordinary text fails as well.
            std::vector<std::string> expected = it == formats.end() ? std::vector<std::string>{} : it->second;
            EXPECT_EQ(conversions(value), expected) << key << " = " << value;
        }
    // Keys that have to exist. Looking in the English table is enough, because the key sets were
    // compared above.
    const char* required[] = {"ButtonTitleTweet",
                              "ButtonTitleNext",
                              "ButtonTitleReview",
                              "StageClearTweetEnd",
                              "EndingMessage1",
                              "EndingMessage2",
                              "AchievementFirstClearTime",
                              "AchievementBestClearTime",
                              "screenHowto",
                              "AdMediationFileName",
                              "adFileName1",
                              "adBackFileName",
                              "AppNo",
                              "AppID",
                              "langCode",
                              "IMobileIconView1",
                              "IMobileIconView2",
                              "initAvatarNickname",
                              "avatar_014"};
    for (const char* k : required) EXPECT_TRUE(en.Has(k)) << k;
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(en.Has("avatarMessage" + std::to_string(i))) << i;
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(en.Has("avatarText" + std::to_string(i))) << i;
    // "0" marks Japanese, and the English table must hold something else, or the two could not be
    // told apart by this key.
    EXPECT_EQ(ja.Get("langCode"), "0");
    EXPECT_NE(en.Get("langCode"), "0");
}

// Collects every text that may be shown in the pixel font and requires a glyph in dot_font.fnt for
// each of its characters, so that a new translation with an uncovered character fails here and not
// on screen.
TEST_F(GeneratedAssets, PixelFontCoversEveryBitmapFontText) {
    ASSERT_TRUE(ok_) << errors_;
    // Texts the game shows in "dot_font.fnt" labels: room numbers, the clock, the clear time, the
    // dashes for a missing best time, coin totals, and all the localized texts of both languages.
    std::vector<std::string> texts = {
        "0123456789",
        "00:00'00",
        "99:59'99",
        "--:--'--",
        "CLEAR TIME 01:23'45",
        "\xEF\xBC\x8D\xEF\xBC\x8D:\xEF\xBC\x8D\xEF\xBC\x8D'\xEF\xBC\x8D\xEF\xBC\x8D"};
    for (const char* lang : {"en.txt", "ja.txt"}) {
        StringTable t;
        Diagnostics diag;
        RecipeLines lines;
        ASSERT_TRUE(lines.Load((kRecipes / "strings" / lang).string()));
        ASSERT_TRUE(t.Parse(lines, diag));
        // Every label is drawn in the pixel font, so every localized text must be in it.
        for (const auto& [key, value] : t.Entries()) texts.push_back(value);
    }
    // The printable ASCII characters from space (32) to '~' (126), whether or not a text uses them
    // at present.
    for (int c = 32; c < 127; ++c) texts.push_back(std::string(1, static_cast<char>(c)));

    std::set<uint32_t> ids;
    std::istringstream fnt(ReadFile(Out() / "dot_font.fnt"));
    std::string line;
    // Starts at -1, which no set size can equal, so a file without a count line fails the
    // comparison below.
    int declared = -1;
    while (std::getline(fnt, line)) {
        // rfind with position 0 only matches at the start of the line. The offsets are the lengths
        // of the prefixes: 12 for "chars count=" and 8 for "char id=". stoi and stoul stop at the
        // first character that is not a digit, so the fields after the number do no harm.
        if (line.rfind("chars count=", 0) == 0) declared = std::stoi(line.substr(12));
        if (line.rfind("char id=", 0) == 0) ids.insert(static_cast<uint32_t>(std::stoul(line.substr(8))));
        if (line.rfind("page id=0", 0) == 0) {
            EXPECT_NE(line.find("file=\"dot_font.png\""), std::string::npos);
        }
    }
    // A set drops repeats, so an id written twice makes the counts differ, as does a wrong count
    // line.
    EXPECT_EQ(declared, static_cast<int>(ids.size()));
    for (const auto& text : texts)
        for (uint32_t cp : DecodeUtf8(text)) {
            // Control characters such as line breaks steer the layout and have no glyph.
            if (cp >= 0x20) {
                EXPECT_TRUE(ids.count(cp)) << "U+" << std::hex << cp << " in " << text;
            }
        }
}

// Looks at the container and the codec mark without decoding, and puts one limit on the size of
// all sounds together.
TEST_F(GeneratedAssets, SoundsAreSmallOggVorbisFiles) {
    ASSERT_TRUE(ok_) << errors_;
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(Out())) {
        if (e.path().extension() != ".ogg") continue;
        std::string bytes = ReadFile(e.path());
        // Checked first so that the prefix below is taken from a file that holds more than a stub.
        ASSERT_GE(bytes.size(), 64u) << e.path();
        // Every Ogg page starts with "OggS", and the header packets of a Vorbis stream carry the
        // word "vorbis".
        EXPECT_EQ(bytes.substr(0, 4), "OggS") << e.path();
        EXPECT_NE(bytes.find("vorbis"), std::string::npos) << e.path();
        total += bytes.size();
    }
    // The sum over all files must stay below 1 MiB, so a long tune can use up the room of many
    // effects.
    EXPECT_LT(total, 1024u * 1024u) << "sounds should stay small";
}

// The counterpart for sounds of the test on malformed art recipes: the first diagnostic must name
// the right line and the reason.
TEST(AssetSounds, MalformedSoundRecipesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"sound se00 click length 0.1\n  tone buzz 0 0.1 100 100 0.5\nend\n", 2, "needs a wave"},
        {"sound se00 click length 0.1\n  tone square 0 0.5 100 100 0.5\nend\n", 2, "runs past"},
        {"music bgm1 tune tempo 100\n  voice square 0.2\n  notes C4 H9\nend\n", 3, "not a note"},
        {"music bgm1 tune tempo 100\n  voice square 0.2\n  notes C4 .\n  voice noise 0.1\n  notes x\nend\n",
         4, "same number of steps"},
        {"sound se00 click length 0.1\n  tone square 0 0.1 100 100 0.5\n", 1, "has no 'end'"},
        // Every sound has a name for the code besides the key of its file.
        {"sound se00 length 0.1\n  tone square 0 0.1 100 100 0.5\nend\n", 1, "needs: KEY NAME length"},
        {"sound se00 switch length 0.1\n  tone square 0 0.1 100 100 0.5\nend\n", 1, "not a code name"},
        {"sound se00 click length 0.1\n  tone square 0 0.1 100 100 0.5\nend\n"
         "sound se01 click length 0.1\n  tone square 0 0.1 100 100 0.5\nend\n",
         4, "taken by se00"},
    };
    for (const auto& c : cases) {
        SoundBook book;
        Diagnostics diag;
        RecipeLines lines;
        lines.LoadText("sound/bad.txt", c.text);
        EXPECT_FALSE(book.Parse(lines, diag)) << c.text;
        ASSERT_TRUE(diag.HasErrors());
        EXPECT_EQ(diag.Items()[0].line, c.line) << diag.Joined();
        EXPECT_NE(diag.Items()[0].message.find(c.message), std::string::npos) << diag.Joined();
    }
    // A4 is the tuning reference. C5 lies three semitones above it in equal temperament: 440 *
    // 2^(3/12) is about 523.25, hence the wider tolerance for the rounded figure.
    EXPECT_NEAR(SoundBook::NoteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(SoundBook::NoteFrequency("C5"), 523.25, 0.01);
    // 0 is the answer for a name that is not a note, so it can be compared exactly.
    EXPECT_EQ(SoundBook::NoteFrequency("H4"), 0.0);
}

// Checks the text of both generated headers and the rule for the names in them.
TEST(AssetCodeNames, HeadersNameEveryRectangleAndSoundPerPicture) {
    ArtRun run;
    ArtBook book(run.palette);
    ASSERT_TRUE(run.Parse({{"art/one.txt", "canvas b_dot.png 16 16\nrect door 2 3 8 5\n  fill K\nend\n"
                                           "view knob 4 4 2 1\n"},
                           {"art/two.txt", "canvas a.png 8 8\nrect door 0 0 4 4\n  fill W\nend\n"}},
                          book))
        << run.diag.Joined();
    // The expected pieces below run from the opening of a namespace to its closing brace, so an
    // extra or reordered constant would break the match. The namespace is the picture's file name
    // without its extension.
    const std::string art = ArtRectsHeader(book);
    // The same name in two pictures is two constants; a view is named as a drawn rect is.
    for (const char* line : {"namespace a {\ninline constexpr eng::Rect door{0, 0, 4, 4};\n}",
                             "namespace b_dot {\ninline constexpr eng::Rect door{2, 3, 8, 5};\n"
                             "inline constexpr eng::Rect knob{4, 4, 2, 1};\n}"})
        EXPECT_NE(art.find(line), std::string::npos) << art;

    SoundBook sounds;
    Diagnostics diag;
    RecipeLines lines;
    lines.LoadText("sound/s.txt", "sound se07 door_open length 0.1\n  tone square 0 0.1 100 100 0.5\nend\n"
                                  "music bgm1 title_music tempo 100\n  voice square 0.2\n  notes C4\nend\n"
                                  "sound se00 button length 0.1\n  noise 0 0.1 100 100 0.5\nend\n");
    ASSERT_TRUE(sounds.Parse(lines, diag)) << diag.Joined();
    const std::string sound = SoundsHeader(sounds);
    // The effects keep the order of the recipe, se07 before se00, and are not sorted by key. The
    // tune has a constant but is left out of kEffects, since the expected list closes right after
    // 'button'.
    for (const char* line :
         {"inline constexpr char door_open[] = \"se07\";", "inline constexpr char title_music[] = \"bgm1\";",
          "kEffects[] = {\n    door_open,\n    button,\n};"})
        EXPECT_NE(sound.find(line), std::string::npos) << sound;

    // Keywords are compared with case, so "Default" is allowed although "default" is a C++
    // keyword.
    for (const char* good : {"door_open", "Default", "avatar_001"}) EXPECT_TRUE(IsCodeName(good)) << good;
    // In turn: empty, a leading digit, a leading underscore, a character that cannot stand in an
    // identifier, a keyword and a type keyword.
    for (const char* bad : {"", "1st", "_x", "door-open", "delete", "int"})
        EXPECT_FALSE(IsCodeName(bad)) << bad;
}

// The build compiles against the headers: a run whose names did not change must leave them (and so
// every file that includes them) untouched, and one that finds them changed must rewrite them.
TEST_F(GeneratedAssets, HeadersAreRewrittenOnlyWhenTheirTextChanges) {
    ASSERT_TRUE(ok_) << errors_;
    TempDir out("headers_out"), headers("headers");
    Diagnostics diag;
    // The fourth argument names the folder for the headers, kept apart here from the folder of the
    // assets.
    ASSERT_TRUE(Generator().Run(kRecipes.string(), out.path.string(), diag, headers.path.string()))
        << diag.Joined();
    const fs::path rects = headers.path / "ArtRects.h", sounds = headers.path / "Sounds.h";
    const std::string rectText = ReadFile(rects);
    EXPECT_NE(rectText.find("namespace game_dot {"), std::string::npos);
    EXPECT_NE(rectText.find("inline constexpr eng::Rect door_open{32, 28, 16, 20};"), std::string::npos);
    EXPECT_NE(ReadFile(sounds).find("inline constexpr char door_open[] = \"se01\";"), std::string::npos);
    // Every rectangle of atlas_rects.txt has its constant.
    std::istringstream list(ReadFile(out.path / "atlas_rects.txt"));
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // The numbers are read as text and pasted into the expected line as they stand, so no
        // conversion can hide a difference.
        std::string file, x, y, w, h, name;
        fields >> file >> x >> y >> w >> h >> name;
        // The leading blank makes the whole name match: without it, a row named "door" would also
        // be satisfied by a constant called "front_door".
        EXPECT_NE(rectText.find(" " + name + "{" + x + ", " + y + ", " + w + ", " + h + "};"),
                  std::string::npos)
            << line;
    }

    // Moves the header's time an hour back. A rewrite would set it to the present, whereas two
    // writes close together could carry the same time and go unnoticed.
    const auto past = fs::last_write_time(rects) - std::chrono::hours(1);
    fs::last_write_time(rects, past);
    // The temporary stream is closed at the end of this statement, so the stale text is on disk
    // before the generator runs again.
    std::ofstream(sounds, std::ios::binary | std::ios::trunc) << "stale";
    ASSERT_TRUE(Generator().Run(kRecipes.string(), out.path.string(), diag, headers.path.string()))
        << diag.Joined();
    // The untouched header keeps its old time while the stale one is rewritten in the same run:
    // the decision is made for each header separately.
    EXPECT_EQ(fs::last_write_time(rects), past) << "an unchanged header was rewritten";
    EXPECT_NE(ReadFile(sounds).find("door_open"), std::string::npos) << "a changed header was not rewritten";
}

namespace {

const char* kMisaki = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";

// A pixel font of one drawn glyph that imports the given font files.
PixelFont FontImporting(const std::vector<std::string>& files, Diagnostics& diag) {
    // The recipe asks for a page of only 16 by 16, so a test that imports many glyphs can see the
    // page grow.
    std::string text = "font dot_font.fnt height 8 base 7 spacing 1 pagesize 16 16\n";
    // The imports are written in the order of the list, which lets a test put a missing file
    // before a usable one.
    for (const auto& f : files) text += "import " + f + " size 8 package fonts-misaki\n";
    text += "glyph A\n";
    // Eight rows, to match the declared height of 8.
    for (int r = 0; r < 8; ++r) text += "X.\n";
    text += "end\n";
    RecipeLines lines;
    lines.LoadText("font/dot_font.txt", text);
    PixelFont font;
    // The result is not returned; callers look at diag. Parsing alone brings in no imported glyph,
    // that happens when CoverText is given a text that needs it.
    font.Parse(lines, diag);
    return font;
}

} // namespace

// At eight dots the imported voicing marks touch the kana (グ read as ク): the generator draws the kana
// without its mark one row down and the mark in the top right corner, clear of it.
TEST(AssetFont, VoicingMarksStandApartFromTheirKana) {
    if (!fs::exists(kMisaki)) GTEST_SKIP() << "fonts-misaki is not installed";
    Diagnostics diag;
    PixelFont font = FontImporting({kMisaki}, diag);
    // The text holds the plain kana ク next to the voiced グ, so that both glyphs are there to
    // compare, and パ for the round mark.
    ASSERT_TRUE(font.CoverText("'a' of strings/ja.txt", 0, "クグハパ", diag)) << diag.Joined();
    const auto& plain = font.Glyphs().at(U'ク').rows;
    const auto& voiced = font.Glyphs().at(U'グ').rows;
    ASSERT_EQ(voiced.size(), 8u);
    // Index of the last column; the marks are checked by counting back from it. In a glyph 7 wide
    // it is 6, and substr(right - 3) is columns 3 to 6.
    const size_t right = voiced[0].size() - 1;
    EXPECT_EQ(voiced[0].substr(right - 3), ".X.X") << "two dots, apart";
    EXPECT_EQ(voiced[1].substr(right - 2), "...") << "a clear row under them";
    // Row y of the plain kana must reappear in row y + 1 of the voiced one, for rows 1 to 6. The
    // last three columns are left out because the mark's corner takes them: in a glyph 7 wide,
    // columns 0 to 3 are compared.
    for (size_t y = 1; y + 1 < 8; ++y)
        EXPECT_EQ(voiced[y + 1].substr(0, right - 2), plain[y].substr(0, right - 2));
    // The round mark is a ring of four dots around an open centre, three rows high, with a clear
    // row below it.
    const auto& round = font.Glyphs().at(U'パ').rows;
    EXPECT_EQ(round[0].substr(right - 3), "..X.");
    EXPECT_EQ(round[1].substr(right - 3), ".X.X");
    EXPECT_EQ(round[2].substr(right - 3), "..X.");
    EXPECT_EQ(round[3].substr(right - 3), "....");
}

TEST(AssetFont, ImportsOnlyTheCharactersTextsUseAndNamesWhatNoFontCovers) {
    if (!fs::exists(kMisaki)) GTEST_SKIP() << "fonts-misaki is not installed";
    Diagnostics diag;
    PixelFont font = FontImporting({"/nonexistent/first.ttf", kMisaki}, diag);
    // An import file that is missing does not count as an error as long as another import can
    // supply the glyphs.
    ASSERT_FALSE(diag.HasErrors()) << diag.Joined();

    // The recipe's own glyph wins; a line break is layout; kana come from the import that has them.
    EXPECT_TRUE(font.CoverText("'a' of strings/ja.txt", 0, "Aタ\n", diag));
    EXPECT_TRUE(font.Has(0x30BF));
    EXPECT_EQ(font.Glyphs().at('A').width, 2);
    // Just A and タ: neither the line break nor unused characters of the imported font add a glyph.
    EXPECT_EQ(font.Glyphs().size(), 2u);
    const auto& ta = font.Glyphs().at(0x30BF);
    EXPECT_EQ(ta.width, 7); // an 8-dot cell less the font's own spacing
    ASSERT_EQ(ta.rows.size(), 8u);
    EXPECT_EQ(ta.rows[0], "...X...");
    EXPECT_EQ(ta.rows[7], ".......");
    // The missing first import is reported once, naming the package to install.
    ASSERT_EQ(diag.Items().size(), 1u) << diag.Joined();
    EXPECT_NE(diag.Items()[0].message.find("/nonexistent/first.ttf"), std::string::npos);
    EXPECT_NE(diag.Items()[0].message.find("fonts-misaki"), std::string::npos);

    // Hangul is in no imported font: the error names the text and the character.
    Diagnostics uncovered;
    // The bytes ED 95 9C are U+D55C. The two kana before it are covered, which shows that one bad
    // character does not stop the others from being taken.
    EXPECT_FALSE(font.CoverText("'avatarText1' of strings/ja.txt", 0, "ラン\xED\x95\x9C", uncovered));
    ASSERT_EQ(uncovered.Items().size(), 1u) << uncovered.Joined();
    const std::string& m = uncovered.Items()[0].message;
    EXPECT_NE(m.find("'avatarText1' of strings/ja.txt"), std::string::npos) << m;
    EXPECT_NE(m.find("U+D55C"), std::string::npos) << m;
    EXPECT_NE(m.find("\xED\x95\x9C"), std::string::npos) << m;
    EXPECT_TRUE(font.Has(0x30E9)); // the covered characters of that text are still taken

    // The page grows to hold every imported glyph.
    std::string many;
    // Forty neighbouring code points, U+3041 to U+3068.
    for (uint32_t cp = 0x3041; cp < 0x3041 + 40; ++cp) many += EncodeUtf8(cp);
    ASSERT_TRUE(font.CoverText("'many'", 0, many, uncovered));
    Canvas page = font.BuildPage();
    // From the 16 by 16 asked for in the recipe, the page has to reach a height of at least 320.
    EXPECT_GE(page.Height(), 40 * 8);
    // A glyph that reached past the page's edge would be cut off in the picture, so each one's
    // box, 8 rows high, is tested against both sides.
    for (const auto& [cp, g] : font.Glyphs()) {
        EXPECT_LE(g.pageX + g.width, page.Width());
        EXPECT_LE(g.pageY + 8, page.Height());
    }
}

TEST(AssetRecipes, JapaneseFormsOfTextsAreCheckedAndPaintedOnlyInTheJapaneseVariant) {
    // "A" is the test font's one glyph; "AA" stands in for a Japanese form.
    const std::string recipe = "canvas a.png 8 4\nrect label 0 0 8 4\n  ctext 1 K \"A\" ja \"AA\"\nend\n";
    ArtRun run;
    ArtBook book(run.palette);
    ASSERT_TRUE(run.Parse({{"art/a.txt", recipe}}, book)) << run.diag.Joined();
    const ArtCanvas& canvas = book.Canvases().at("a.png");
    // Says whether a canvas needs a Japanese variant at all.
    EXPECT_TRUE(HasJapaneseText(canvas));
    Canvas en(8, 4), ja(8, 4);
    ASSERT_TRUE(ArtPainter(run.palette, run.font).Paint(canvas, en, run.diag)) << run.diag.Joined();
    // The third argument selects the Japanese forms. Both variants are painted from the same
    // parsed canvas, each onto a canvas of its own.
    ASSERT_TRUE(ArtPainter(run.palette, run.font, true).Paint(canvas, ja, run.diag)) << run.diag.Joined();
    // "A" is 2 wide: centred at x 3; "AA" is 5 wide: centred at x 1, its second glyph at x 4.
    EXPECT_EQ(en.At(3, 1).a, 255);
    EXPECT_EQ(en.At(1, 1).a, 0);
    EXPECT_EQ(ja.At(1, 1).a, 255);
    EXPECT_EQ(ja.At(4, 1).a, 255);

    struct Case {
        const char* step;
        const char* message;
    };
    // In the first case the Japanese form lacks its quotes. In the second, "en" does not introduce
    // a variant, so the words after the text count as surplus arguments.
    const Case bad[] = {
        {"  ctext 1 K \"A\" ja AA\n", "ja must be followed by a quoted text"},
        {"  ctext 1 K \"A\" en \"AA\"\n", "takes 3 arguments"},
    };
    for (const auto& c : bad) {
        ArtRun r;
        ArtBook b(r.palette);
        EXPECT_FALSE(r.Parse(
            {{"art/a.txt", std::string("canvas a.png 8 4\nrect label 0 0 8 4\n") + c.step + "end\n"}}, b));
        EXPECT_NE(r.diag.Joined().find(c.message), std::string::npos) << c.step << " -> " << r.diag.Joined();
    }

    // A Japanese form wider than its rect would be cut: refused, naming the text and the rect.
    ArtRun wide;
    ArtBook wideBook(wide.palette);
    // Parsing succeeds because the width of a text is only known with a font, which the book does
    // not have; the painter is the one to refuse it. "AA" needs 5 columns and the rect has 4.
    ASSERT_TRUE(
        wide.Parse({{"art/a.txt", "canvas a.png 4 4\nrect tag 0 0 4 4\n  text 0 0 K \"A\" ja \"AA\"\nend\n"}},
                   wideBook));
    Canvas out(4, 4);
    EXPECT_FALSE(
        ArtPainter(wide.palette, wide.font, true).Paint(wideBook.Canvases().at("a.png"), out, wide.diag));
    EXPECT_NE(wide.diag.Joined().find("\"AA\" is wider than rect 'tag'"), std::string::npos)
        << wide.diag.Joined();
}

TEST_F(GeneratedAssets, JapaneseVariantsKeepTheirPictureAndChangeOnlyTheTexts) {
    ASSERT_TRUE(ok_) << errors_;
    // Pictures with texts get a Japanese twin of the same size; the door of the atlas is the same,
    // the title page's header is not.
    Picture en, ja;
    ASSERT_TRUE(LoadPng(Out() / "system_dot.png", en));
    ASSERT_TRUE(LoadPng(Out() / "ja" / "system_dot.png", ja));
    // The sizes must be equal before same() runs, since it indexes both buffers with the English
    // width.
    ASSERT_EQ(en.width, ja.width);
    ASSERT_EQ(en.height, ja.height);
    // Compares all four channels, so a change in alpha alone also counts as a difference.
    auto same = [&](int x, int y, int w, int h) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                for (int k = 0; k < 4; ++k) {
                    size_t at = (static_cast<size_t>(j) * en.width + i) * 4 + k;
                    if (en.rgba[at] != ja.rgba[at]) return false;
                }
        return true;
    };
    // This header carries a text with a Japanese form, so its pixels must differ between the two
    // variants.
    EXPECT_FALSE(same(336, 36, 160, 24)); // header_select_room
    EXPECT_TRUE(same(8, 286, 96, 17));    // the Japanese time-attack button, drawn as a sprite grid
    EXPECT_TRUE(fs::exists(Out() / "ja" / "screen_howto.png"));
    EXPECT_FALSE(fs::exists(Out() / "ja" / "avatar_000.png")); // no text, no variant
}
