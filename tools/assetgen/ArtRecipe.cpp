/*
 * Turns recipe lines into pictures made of named rectangles and reports what the painter could not
 * draw. Parse walks one set of lines, finds or creates the picture named by a canvas line and
 * gives each rect or view to ParseRect, which advances the shared line index through the block and
 * has CheckOp compare every step with the argument table. Pictures collect in canvases_, so
 * several sources can add rectangles to the same one. Check compares the rectangles of each
 * picture with one another and replaces its list with those it kept, so it belongs after the last
 * Parse.
 */
#include "tools/assetgen/ArtRecipe.h"

#include <algorithm>

#include "tools/assetgen/CodeNames.h"

namespace assetgen {

namespace {

// Argument kinds: i integer, c colour, s quoted text, n rectangle name.
struct OpShape {
    // The word that opens the step's line in a recipe.
    const char* verb;
    // One letter per argument, in order; its length is the required argument count.
    const char* args;
    // True when the lines after the step, up to an 'end' of their own, are its pixel rows.
    bool rows;
};

// The order of the letters is a contract with ArtPainter::RunOp, which reads arguments by
// position: "iiiic" means four integers at 0 to 3 and a colour at 4. Text verbs keep their quoted
// text last, as TextOf counts from the end.
const OpShape kOps[] = {
    {"fill", "c", false},        {"box", "iiiic", false},     {"frame", "iiiic", false},
    {"rbox", "iiiic", false},    {"rframe", "iiiic", false},  {"dither", "iiiicc", false},
    {"vgrad", "iiiicc", false},  {"hgrad", "iiiicc", false},  {"line", "iiiic", false},
    {"disc", "iiic", false},     {"ring", "iiic", false},     {"px", "iic", false},
    {"grid", "ii", true},        {"text", "iics", false},     {"ctext", "ics", false},
    {"bigtext", "iicis", false}, {"cbigtext", "icis", false}, {"mirror", "n", false},
    {"flip", "n", false},        {"copy", "nii", false},      {"recolor", "cc", false},
    {"outline", "c", false},
};

// Returns null for an unknown verb; CheckOp reports it, while ParseRect just treats it as a step
// without rows.
const OpShape* FindOp(const std::string& verb) {
    for (const auto& op : kOps)
        if (verb == op.verb) return &op;
    return nullptr;
}

} // namespace

bool IsTextVerb(const std::string& verb) {
    return verb == "text" || verb == "ctext" || verb == "bigtext" || verb == "cbigtext";
}

// Counts from the end because the text verbs differ in how many arguments come first. With "A" ja
// "B" at the end, the default is at n - 3 and the Japanese form at n - 1. The step must have
// passed CheckOp: an empty argument list would index out of range, and in a checked plain text the
// argument before the text is a colour or an integer, never ja.
std::string TextOf(const ArtOp& op, bool japanese) {
    const size_t n = op.args.size();
    const bool hasJa = n >= 2 && op.args[n - 2] == "ja";
    if (japanese && hasJa) return Unquoted(op.args[n - 1]);
    return Unquoted(op.args[hasJa ? n - 3 : n - 1]);
}

// A Japanese form equal to the default text does not count, since both would draw the same
// picture.
bool HasJapaneseText(const ArtCanvas& canvas) {
    for (const auto& r : canvas.rects)
        for (const auto& op : r.ops)
            if (IsTextVerb(op.verb) && TextOf(op, true) != TextOf(op, false)) return true;
    return false;
}

// Joins everything that affects the drawing, such as "0 0 16 16 u1|fill k". Name, file and line
// stay out, so Check can recognise the same rect repeated elsewhere. A new field that changes the
// drawing must be added here, or differing rects would pass as repeats.
std::string ArtRect::Signature() const {
    std::string s = std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.w) +
                    " " + std::to_string(rect.h) + " u" + std::to_string(unit) + (view ? " view" : "");
    for (const auto& op : ops) {
        s += "|" + op.verb;
        for (const auto& a : op.args) s += " " + a;
        for (const auto& r : op.rows) s += "/" + r;
    }
    return s;
}

// Stops at the first problem of a step, so a step yields at most one error. A step that passes can
// be read by position without further tests.
bool ArtBook::CheckOp(const RecipeLines& lines, const ArtOp& op, Diagnostics& diag) const {
    const OpShape* shape = FindOp(op.verb);
    if (!shape) {
        diag.Error(lines.Name(), op.line, "unknown drawing '" + op.verb + "'");
        return false;
    }
    // A copy, because the Japanese form extends the expected kinds for this one step.
    std::string kinds = shape->args;
    // A text may carry its Japanese form: ... "TEXT" ja "TEXT".
    if (IsTextVerb(op.verb) && op.args.size() == kinds.size() + 2 && op.args[kinds.size()] == "ja") {
        if (!IsQuoted(op.args.back())) {
            diag.Error(lines.Name(), op.line, op.verb + ": ja must be followed by a quoted text");
            return false;
        }
        // Adds the word ja and its text to the expected kinds, so the count test below holds: a
        // ctext goes from 3 arguments to 5.
        kinds += "ks";
    }
    if (op.args.size() != kinds.size()) {
        diag.Error(lines.Name(), op.line,
                   op.verb + " takes " + std::to_string(kinds.size()) + " arguments, got " +
                       std::to_string(op.args.size()));
        return false;
    }
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string& a = op.args[k];
        int v = 0;
        bool good = true;
        switch (kinds[k]) {
        case 'i':
            good = !IsQuoted(a) && ParseInt(a, &v);
            break;
        case 'c':
            good = !IsQuoted(a) && a.size() == 1 && palette_.Has(a[0]);
            break;
        case 's':
            good = IsQuoted(a);
            break;
        case 'n':
            good = !IsQuoted(a) && !a.empty();
            break;
        // The word ja was already matched when this kind was added, so there is nothing left to
        // test.
        case 'k':
            break;
        }
        if (!good) {
            const char* what = kinds[k] == 'i'   ? "an integer"
                               : kinds[k] == 'c' ? "a palette colour"
                               : kinds[k] == 's' ? "a quoted text"
                                                 : "a rectangle name";
            diag.Error(lines.Name(), op.line,
                       op.verb + " argument " + std::to_string(k + 1) + " ('" + Unquoted(a) + "') must be " +
                           what);
            return false;
        }
    }
    if (shape->rows) {
        for (size_t r = 0; r < op.rows.size(); ++r)
            for (char c : op.rows[r])
                if (!palette_.Has(c)) {
                    diag.Error(lines.Name(), op.line + 1 + static_cast<int>(r),
                               std::string("grid uses '") + c + "', which is not in the palette");
                    return false;
                }
    }
    return true;
}

// On entry i is at the header line. A view leaves it there; a drawn rect moves it to its 'end', to
// the line that cut the block short, or past the last line. The rect joins the canvas only if it
// had no error at all.
bool ArtBook::ParseRect(const RecipeLines& lines, size_t& i, ArtCanvas& canvas, int unit, Diagnostics& diag) {
    const auto& all = lines.Lines();
    const auto& t = all[i].tokens;
    ArtRect rect;
    rect.file = lines.Name();
    rect.line = all[i].number;
    rect.view = t[0] == "view";
    // The canvas's unit is the default; a "unit N" in the header overrides it for this rect.
    rect.unit = unit;
    // After a bad header the block is still read to its end; otherwise Parse would take each of
    // its steps for a stray top-level line, and errors inside the steps would stay hidden.
    bool ok = true;
    int v[4] = {0, 0, 0, 0};
    bool shape = t.size() >= 6;
    for (int k = 0; shape && k < 4; ++k) shape = ParseInt(t[static_cast<size_t>(k) + 2], &v[k]);
    // Six tokens are the plain form, eight add "unit N"; seven is refused.
    if (!shape || (t.size() != 6 && !(t.size() == 8 && t[6] == "unit"))) {
        diag.Error(lines.Name(), rect.line, t[0] + " needs: NAME x y w h [unit N]");
        ok = false;
    }
    if (t.size() == 8 && (!ParseInt(t[7], &rect.unit) || rect.unit < 1 || rect.unit > 16)) {
        diag.Error(lines.Name(), rect.line, "unit must be 1..16");
        ok = false;
    }
    if (t.size() >= 2) rect.name = Unquoted(t[1]);
    rect.rect = IntRect{v[0], v[1], v[2], v[3]};
    // Tested only for a readable header, as unread numbers are still 0 and would cause a second,
    // misleading error.
    if (ok && (rect.rect.w <= 0 || rect.rect.h <= 0 || rect.rect.x < 0 || rect.rect.y < 0 ||
               rect.rect.x + rect.rect.w > canvas.width || rect.rect.y + rect.rect.h > canvas.height)) {
        diag.Error(lines.Name(), rect.line,
                   "rect '" + rect.name + "' does not fit the " + std::to_string(canvas.width) + "x" +
                       std::to_string(canvas.height) + " canvas");
        ok = false;
    }
    // A view is a single line with no steps and no 'end', so the index stays put.
    if (rect.view) {
        if (ok) canvas.rects.push_back(rect);
        return ok;
    }
    // The painter works in whole unit cells: with unit 3, a width of 20 would leave 2 pixel
    // columns outside its 6 cells.
    if (ok && (rect.rect.w % rect.unit != 0 || rect.rect.h % rect.unit != 0)) {
        diag.Error(lines.Name(), rect.line, "rect '" + rect.name + "' size is not a multiple of its unit");
        ok = false;
    }
    bool closed = false;
    for (++i; i < all.size(); ++i) {
        const auto& lt = all[i].tokens;
        if (all[i].unterminatedQuote) {
            diag.Error(lines.Name(), all[i].number, "unterminated quote");
            ok = false;
            continue;
        }
        if (lt.empty()) continue;
        if (lt[0] == "end") {
            closed = true;
            break;
        }
        // A new block before 'end' means this one was left open. Stopping here keeps the next
        // block readable and leads to the missing 'end' error below.
        if (lt[0] == "rect" || lt[0] == "view" || lt[0] == "canvas") {
            break;
        }
        ArtOp op;
        op.verb = lt[0];
        op.args.assign(lt.begin() + 1, lt.end());
        op.line = all[i].number;
        const OpShape* known = FindOp(op.verb);
        if (known && known->rows) {
            bool rowsClosed = false;
            for (++i; i < all.size(); ++i) {
                // Rows come from the raw line, not from its tokens. A blank line becomes an empty
                // row, which still pushes the following rows down by one.
                std::string row = RecipeLines::Trim(all[i].raw);
                if (row == "end") {
                    rowsClosed = true;
                    break;
                }
                op.rows.push_back(row);
            }
            // The search for 'end' has used up all remaining lines, so nothing is left to resume
            // with.
            if (!rowsClosed) {
                diag.Error(lines.Name(), op.line, "grid without 'end'");
                return false;
            }
        }
        // Bad steps are stored as well, which keeps the test for a rect without steps from firing
        // on them; the rect itself is dropped through ok.
        if (!CheckOp(lines, op, diag)) ok = false;
        rect.ops.push_back(std::move(op));
    }
    if (!closed) {
        diag.Error(lines.Name(), rect.line, "rect '" + rect.name + "' has no 'end'");
        return false;
    }
    if (rect.ops.empty()) {
        diag.Error(lines.Name(), rect.line, "rect '" + rect.name + "' draws nothing");
        ok = false;
    }
    if (ok) canvas.rects.push_back(std::move(rect));
    return ok;
}

// Errors inside a block are collected and parsing goes on; a bad canvas line or a block before any
// canvas ends it, because the following rects would have no right picture to go to.
bool ArtBook::Parse(const RecipeLines& lines, Diagnostics& diag) {
    const auto& all = lines.Lines();
    ArtCanvas* canvas = nullptr;
    int unit = 1;
    bool ok = true;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& t = all[i].tokens;
        if (t.empty()) continue;
        if (all[i].unterminatedQuote) {
            diag.Error(lines.Name(), all[i].number, "unterminated quote");
            ok = false;
            continue;
        }
        if (t[0] == "canvas") {
            int w = 0, h = 0;
            // Reset for each canvas line, so the unit of the previous picture does not carry over.
            unit = 1;
            bool good = (t.size() == 4 || (t.size() == 6 && t[4] == "unit")) && ParseInt(t[2], &w) &&
                        ParseInt(t[3], &h) && w > 0 && h > 0 && w <= 4096 && h <= 4096;
            if (good && t.size() == 6) good = ParseInt(t[5], &unit) && unit >= 1 && unit <= 16;
            if (!good) {
                diag.Error(lines.Name(), all[i].number, "canvas needs: FILE.png W H [unit N]");
                return false;
            }
            // Naming a known picture again reopens it and adds to its rects. The size must agree,
            // but the unit may differ, as it only applies to the rects that follow.
            auto [it, fresh] = canvases_.try_emplace(t[1]);
            canvas = &it->second;
            if (fresh) {
                canvas->file = t[1];
                canvas->width = w;
                canvas->height = h;
                canvas->declaredIn = lines.Name();
                canvas->declaredLine = all[i].number;
            } else if (canvas->width != w || canvas->height != h) {
                diag.Error(lines.Name(), all[i].number,
                           "canvas " + t[1] + " was declared " + std::to_string(canvas->width) + "x" +
                               std::to_string(canvas->height) + " at " + canvas->declaredIn + ":" +
                               std::to_string(canvas->declaredLine));
                return false;
            }
            continue;
        }
        if (t[0] == "rect" || t[0] == "view") {
            if (!canvas) {
                diag.Error(lines.Name(), all[i].number, t[0] + " before any 'canvas' line");
                return false;
            }
            // Lets the test below tell a block that moved the index from one that did not.
            size_t before = i;
            if (!ParseRect(lines, i, *canvas, unit, diag)) ok = false;
            // A block cut short by the next rect resumes at that line.
            if (t[0] == "rect" && i < all.size() && !all[i].tokens.empty() && all[i].tokens[0] != "end" &&
                i != before) {
                // The loop's own increment then lands on the line that cut the block short.
                // Without this step that rect, view or canvas would be skipped.
                --i;
            }
            continue;
        }
        diag.Error(lines.Name(), all[i].number,
                   "expected 'canvas', 'rect' or 'view', found '" + Unquoted(t[0]) + "'");
        ok = false;
    }
    return ok;
}

// Goes on after an error so that one run reports as much as possible. The painter depends on the
// outcome: unique names, drawn rects that do not overlap, views with a holder and sources that
// exist.
bool ArtBook::Check(Diagnostics& diag) {
    bool ok = true;
    for (auto& [file, canvas] : canvases_) {
        // Code names the rectangles by picture and name (art::game_dot::door_open).
        if (PictureNamespace(file).empty()) {
            diag.Error(canvas.declaredIn, canvas.declaredLine,
                       "canvas '" + file + "' needs a name of letters, digits and '_' before its .png");
            ok = false;
        }
        std::vector<ArtRect> kept;
        // Holds positions in kept rather than pointers, since kept may move its elements as it
        // grows.
        std::map<std::string, size_t> byName;
        for (auto& r : canvas.rects) {
            if (!IsCodeName(r.name)) {
                diag.Error(r.file, r.line,
                           "rect name '" + r.name +
                               "' is not a code name (letters, digits, '_'; no keyword)");
                ok = false;
                continue;
            }
            auto named = byName.find(r.name);
            if (named != byName.end()) {
                const ArtRect& first = kept[named->second];
                // An exact repeat is dropped silently, so two sources may both carry the same
                // rect; a differing one is an error and the first stays.
                if (first.Signature() == r.Signature()) continue; // the same drawing twice
                diag.Error(r.file, r.line,
                           "rect '" + r.name + "' is already defined differently at " + first.file + ":" +
                               std::to_string(first.line));
                ok = false;
                continue;
            }
            bool clash = false;
            // Views are exempt because they must lie on a drawn rect. Two drawn rects sharing
            // pixels would make the result depend on the painting order.
            if (!r.view) {
                for (const auto& other : kept) {
                    if (other.view || !other.rect.Intersects(r.rect)) continue;
                    diag.Error(r.file, r.line,
                               "rect '" + r.name + "' overlaps rect '" + other.name + "' drawn at " +
                                   other.file + ":" + std::to_string(other.line) + " in " + file);
                    clash = true;
                }
            }
            if (clash) {
                ok = false;
                continue;
            }
            byName[r.name] = kept.size();
            kept.push_back(r);
        }
        // A separate pass over the finished list, so a view may come before the drawn rect that
        // holds it. A rect refused above no longer counts as a holder.
        for (const auto& r : kept) {
            if (!r.view) continue;
            bool inside = std::any_of(kept.begin(), kept.end(),
                                      [&](const ArtRect& d) { return !d.view && d.rect.Contains(r.rect); });
            if (!inside) {
                diag.Error(r.file, r.line,
                           "view '" + r.name + "' does not lie inside one drawn rect of " + file);
                ok = false;
            }
        }
        // Also needs the complete name list, as a source may be defined later than its copy. Names
        // are looked up within the same picture only.
        for (const auto& r : kept)
            for (const auto& op : r.ops)
                if ((op.verb == "mirror" || op.verb == "flip" || op.verb == "copy") &&
                    !byName.count(op.args[0])) {
                    diag.Error(r.file, op.line, op.verb + " names unknown rect '" + op.args[0] + "'");
                    ok = false;
                }
        canvas.rects = std::move(kept);
    }
    return ok;
}

} // namespace assetgen
