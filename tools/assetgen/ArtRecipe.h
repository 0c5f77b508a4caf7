#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

// One drawing step inside a rectangle: a verb, its arguments and, for sprite grids, the rows.
struct ArtOp {
    std::string verb;
    std::vector<std::string> args;
    std::vector<std::string> rows;
    int line = 0;
};

// A named rectangle of a picture. A drawn rectangle owns its pixels; a view only names a region
// that lies inside a drawn one (a sprite cut from a bigger picture).
struct ArtRect {
    std::string name;
    IntRect rect;
    int unit = 1;
    bool view = false;
    std::vector<ArtOp> ops;
    std::string file;
    int line = 0;

    // What the rectangle draws, for telling a repeated recipe from a conflicting one.
    std::string Signature() const;
};

struct ArtCanvas {
    std::string file;
    int width = 0, height = 0;
    std::string declaredIn;
    int declaredLine = 0;
    std::vector<ArtRect> rects;
};

// text, ctext, bigtext and cbigtext.
bool IsTextVerb(const std::string& verb);
// The text a text step draws, in Japanese when it has a Japanese form and `japanese` asks for it.
std::string TextOf(const ArtOp& op, bool japanese);
// True when some text of the picture has a Japanese form, so the picture has a Japanese variant.
bool HasJapaneseText(const ArtCanvas& canvas);

// Every picture the art recipes describe, merged from any number of recipe files. A file starts
// with "canvas NAME.png W H [unit N]" and holds rect blocks and views for that picture.
class ArtBook {
public:
    explicit ArtBook(const Palette& palette) : palette_(palette) {}

    bool Parse(const RecipeLines& lines, Diagnostics& diag);
    // Names, bounds, overlaps and views; run once after every file is parsed.
    bool Check(Diagnostics& diag);

    const std::map<std::string, ArtCanvas>& Canvases() const { return canvases_; }

private:
    bool ParseRect(const RecipeLines& lines, size_t& i, ArtCanvas& canvas, int unit, Diagnostics& diag);
    bool CheckOp(const RecipeLines& lines, const ArtOp& op, Diagnostics& diag) const;

    const Palette& palette_;
    std::map<std::string, ArtCanvas> canvases_;
};

} // namespace assetgen
