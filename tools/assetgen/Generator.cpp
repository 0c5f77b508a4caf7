/*
 * Turns a recipe folder into pictures, a font, sounds, texts and C++ headers in two phases.
 * Generator::Run first parses the recipes into books and tables that live until it returns, while
 * the helpers above it load files and add problems to one shared Diagnostics. Parsing goes on
 * after an error, so one run reports problems from many files. Checks that need several recipes at
 * once, such as matching text keys or glyph coverage, follow the parsing. Only when nothing was
 * reported does the second phase paint, render and write; errors there are collected too and make
 * the result false.
 */
#include "tools/assetgen/Generator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "tools/assetgen/ArtPainter.h"
#include "tools/assetgen/ArtRecipe.h"
#include "tools/assetgen/CodeNames.h"
#include "tools/assetgen/IconRecipe.h"
#include "tools/assetgen/OggVorbisWriter.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/PixelFont.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/SoundRecipe.h"
#include "tools/assetgen/StringTable.h"
#include "tools/assetgen/Synthesizer.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Recipe files of a folder in a fixed order (sorted relative paths), so merging is repeatable.
std::vector<fs::path> RecipeFiles(const fs::path& dir, bool recursive) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, not an error, so a recipe folder may lack art, sound
    // or strings. The font is the exception, because Run demands exactly one file there.
    if (!fs::is_directory(dir, ec)) return files;
    auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    };
    if (recursive)
        for (const auto& e : fs::recursive_directory_iterator(dir)) take(e);
    else
        for (const auto& e : fs::directory_iterator(dir)) take(e);
    // Directory iterators promise no order, so without this sort the merge order could differ
    // between machines.
    std::sort(files.begin(), files.end());
    return files;
}

bool LoadLines(const fs::path& path, const fs::path& root, RecipeLines& lines, Diagnostics& diag) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diag.Error(path.string(), 0, "cannot read");
        return false;
    }
    // Files are named by their path from the recipe folder's parent ("assets/art/..."), as a
    // reviewer sees them.
    std::string shown = fs::relative(path, root.parent_path()).generic_string();
    lines.LoadText(shown, std::string(std::istreambuf_iterator<char>(in), {}));
    return true;
}

bool WriteText(const fs::path& path, const std::string& text, Diagnostics& diag) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open also leaves the stream in a failed state, so this one test covers it.
    if (!out) {
        diag.Error(path.string(), 0, "cannot write");
        return false;
    }
    return true;
}

// Leaves an unchanged file alone, so its time stamp (and what depends on it) stays as it was.
bool WriteTextIfChanged(const fs::path& path, const std::string& text, Diagnostics& diag) {
    std::ifstream in(path, std::ios::binary);
    // A header that does not exist yet fails the stream test and is written.
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text) return true;
    return WriteText(path, text, diag);
}

// Needs the canvas already painted, since the icons are scaled copies of its pixels. The rectangle
// name is looked up here, and a wrong one is reported at the recipe's from line. The backdrop
// colour was checked against the palette while parsing, and Run does not get this far after a
// parse error.
void WriteIcons(const IconRecipe& icon, const ArtCanvas& recipe, const Canvas& canvas, const Palette& palette,
                const fs::path& dir, Diagnostics& diag) {
    auto art = std::find_if(recipe.rects.begin(), recipe.rects.end(),
                            [&](const ArtRect& r) { return r.name == icon.rect; });
    if (art == recipe.rects.end()) {
        diag.Error(icon.recipeName, icon.fromLine, "no rect '" + icon.rect + "' in " + icon.file);
        return;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string error;
    const Rgba backdrop = palette.Get(icon.backdrop);
    auto write = [&](const Canvas& made, const std::string& name) {
        if (!PngWriter::Write(made, (dir / name).string(), &error))
            diag.Error(icon.recipeName, icon.fromLine, error);
    };
    for (int size : icon.sizes)
        write(MakeIcon(canvas, art->rect, backdrop, size),
              std::to_string(size) + "x" + std::to_string(size) + ".png");
    for (int size : icon.webSizes)
        write(MakeIcon(canvas, art->rect, backdrop, size), "web-" + std::to_string(size) + ".png");
    for (int size : icon.maskableSizes)
        write(MakeMaskableIcon(canvas, art->rect, backdrop, size),
              "web-maskable-" + std::to_string(size) + ".png");
}

// A 32-bit FNV-1a hash, so a sound gets the same serial number on every run and its file does not
// change for that reason. The cast to uint8_t keeps bytes above 127 from being sign-extended where
// char is signed, and the unsigned product wraps by design. The name "a" gives 0xE40C292C.
uint32_t SerialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

} // namespace

bool Generator::Run(const std::string& recipeDir, const std::string& outDir, Diagnostics& diag,
                    const std::string& headerDir) {
    const fs::path root = fs::path(recipeDir).lexically_normal();
    const fs::path out = fs::path(outDir);
    std::error_code ec;
    // Creates the output folder itself along with strings/, so later writes directly into it need
    // no further step.
    fs::create_directories(out / "strings", ec);
    if (ec) {
        diag.Error(out.string(), 0, "cannot create the output folder");
        return false;
    }

    // The art book and both painters keep references to this palette, so it is declared before
    // them and must outlive them.
    Palette palette;
    {
        RecipeLines lines;
        if (LoadLines(root / "palette.txt", root, lines, diag)) palette.Parse(lines, diag);
    }

    PixelFont font;
    {
        auto files = RecipeFiles(root / "font", false);
        if (files.size() != 1) diag.Error((root / "font").string(), 0, "expected exactly one font recipe");
        for (const auto& f : files) {
            RecipeLines lines;
            if (LoadLines(f, root, lines, diag)) font.Parse(lines, diag);
        }
    }

    ArtBook book(palette);
    for (const auto& f : RecipeFiles(root / "art", true)) {
        RecipeLines lines;
        if (LoadLines(f, root, lines, diag)) book.Parse(lines, diag);
    }
    book.Check(diag);

    SoundBook sounds;
    for (const auto& f : RecipeFiles(root / "sound", false)) {
        RecipeLines lines;
        if (LoadLines(f, root, lines, diag)) sounds.Parse(lines, diag);
    }

    // Keyed by file name and kept sorted, so the first table, the yardstick below, is the one
    // whose name sorts first.
    std::map<std::string, StringTable> tables;
    for (const auto& f : RecipeFiles(root / "strings", false)) {
        RecipeLines lines;
        if (LoadLines(f, root, lines, diag)) tables[f.filename().string()].Parse(lines, diag);
    }
    // Comparing each table with the first in both directions is enough to prove that all have the
    // same keys. If the first holds a and b and another holds a and c, the other is reported for
    // lacking b and the first for lacking c. The first compared with itself reports nothing.
    if (!tables.empty()) {
        const auto& [firstName, first] = *tables.begin();
        for (const auto& [name, table] : tables) {
            for (const auto& [key, value] : first.Entries())
                if (!table.Has(key))
                    diag.Error("strings/" + name, 0, "lacks key '" + key + "' of " + firstName);
            for (const auto& [key, value] : table.Entries())
                if (!first.Has(key))
                    diag.Error("strings/" + firstName, 0, "lacks key '" + key + "' of " + name);
        }
    }
    // The desktop icon is optional: recipe folders of tests have none.
    IconRecipe icon;
    const bool hasIcon = fs::is_regular_file(root / "icon.txt", ec);
    if (hasIcon) {
        RecipeLines lines;
        if (LoadLines(root / "icon.txt", root, lines, diag)) icon.Parse(lines, palette, diag);
    }
    // Must be checked here: the icons are made when the picture loop meets this file name, so a
    // wrong name would otherwise produce no icons and no message.
    if (hasIcon && !book.Canvases().count(icon.file))
        diag.Error(icon.recipeName, icon.fromLine, "no picture named '" + icon.file + "'");
    // The pixel font takes the glyphs of every text from its imports: the localized texts (drawn in
    // the pixel font too) and the texts of the art in both languages.
    for (const auto& [name, table] : tables)
        for (const auto& [key, value] : table.Entries())
            font.CoverText("'" + key + "' of strings/" + name, 0, value, diag);
    // Both forms are covered because one font serves both painters. This has to happen before
    // BuildPage, which lays out the glyphs gathered so far.
    for (const auto& [file, recipe] : book.Canvases())
        for (const auto& r : recipe.rects)
            for (const auto& op : r.ops)
                if (IsTextVerb(op.verb))
                    for (bool japanese : {false, true})
                        font.CoverText("of rect '" + r.name + "' (" + r.file + ":" + std::to_string(op.line) +
                                           ")",
                                       0, TextOf(op, japanese), diag);
    // The gate between the phases: up to here only the output folders were created, so a faulty
    // recipe leaves the earlier outputs as they were.
    if (diag.HasErrors()) return false;

    // Everything parsed: write the outputs.
    Canvas page = font.BuildPage();
    std::string error;
    if (!PngWriter::Write(page, (out / font.PageName()).string(), &error))
        diag.Error(font.PageName(), 0, error);
    WriteText(out / font.FntName(), font.FntText(), diag);

    std::string rectList = "# file x y w h name\n";
    ArtPainter painter(palette, font);
    ArtPainter japanesePainter(palette, font, true);
    for (const auto& [file, recipe] : book.Canvases()) {
        Canvas canvas(recipe.width, recipe.height);
        painter.Paint(recipe, canvas, diag);
        if (!PngWriter::Write(canvas, (out / file).string(), &error)) diag.Error(file, 0, error);
        // Uses the default canvas, so the icons show the non-Japanese form of any text in the
        // rectangle.
        if (hasIcon && file == icon.file) WriteIcons(icon, recipe, canvas, palette, out / "icons", diag);
        // Japanese variants sit under ja/ with the same name and rectangles; the game looks there
        // first when it plays in Japanese.
        if (HasJapaneseText(recipe)) {
            Canvas japanese(recipe.width, recipe.height);
            japanesePainter.Paint(recipe, japanese, diag);
            fs::create_directories(out / "ja", ec);
            if (!PngWriter::Write(japanese, (out / "ja" / file).string(), &error)) diag.Error(file, 0, error);
        }
        std::vector<const ArtRect*> sorted;
        for (const auto& r : recipe.rects) sorted.push_back(&r);
        // Orders by row, then column. The name settles ties, since a view may start at the same
        // corner as the rectangle around it and std::sort does not keep equal items in order.
        // Pointers are sorted so that recipe.rects keeps its recipe order, which ArtRectsHeader
        // relies on.
        std::sort(sorted.begin(), sorted.end(), [](const ArtRect* a, const ArtRect* b) {
            return std::tie(a->rect.y, a->rect.x, a->name) < std::tie(b->rect.y, b->rect.x, b->name);
        });
        for (const ArtRect* r : sorted)
            rectList += file + " " + std::to_string(r->rect.x) + " " + std::to_string(r->rect.y) + " " +
                        std::to_string(r->rect.w) + " " + std::to_string(r->rect.h) + " " + r->name + "\n";
    }
    WriteText(out / "atlas_rects.txt", rectList, diag);

    Synthesizer synth;
    for (const auto& s : sounds.Sounds()) {
        auto samples = synth.Render(s);
        if (!OggVorbisWriter::Write(samples, Synthesizer::kRate, SerialFor(s.name),
                                    (out / (s.name + ".ogg")).string(), &error))
            diag.Error(s.file, s.line, error);
    }

    // An empty header folder, the default, skips the headers.
    if (!headerDir.empty()) {
        fs::create_directories(headerDir, ec);
        WriteTextIfChanged(fs::path(headerDir) / "ArtRects.h", ArtRectsHeader(book), diag);
        WriteTextIfChanged(fs::path(headerDir) / "Sounds.h", SoundsHeader(sounds), diag);
    }

    // The texts are copied as they stand, not rebuilt from the parsed tables. Overwriting is
    // needed because a second run finds the copies of the first.
    for (const auto& f : RecipeFiles(root / "strings", false)) {
        fs::copy_file(f, out / "strings" / f.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) diag.Error(f.string(), 0, "cannot copy to the output");
    }
    return !diag.HasErrors();
}

} // namespace assetgen
