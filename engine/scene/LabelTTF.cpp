/*
 * Renders text into a texture when its content or style changes, then draws that texture as a
 * single quad in the node's colour. The setters store a value and call render, which works at the
 * full size and perhaps once more at a smaller one. System font names try the pixel font first;
 * otherwise a TrueType font is found through cached lookups. Labels with a character that no font
 * could draw wait in a shared set until forgetFontLookups renders them again. That set and the
 * open fonts have no lock, so labels must be rendered on one thread.
 */
#include "engine/scene/LabelTTF.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LineBreak.h"
#include "engine/scene/PixelText.h"
#include "engine/scene/TextFit.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace eng {

namespace {

// stat follows links, so a link to a font file counts, while a folder or an empty path does not.
bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Lowers only the letters of s, so the suffix must be given in lower case: "Demo.TTF" matches
// ".ttf".
bool hasSuffix(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Asks fontconfig for the file of a pattern, running fc-match directly (no shell).
std::string fcMatch(const std::string& pattern) {
    // The child writes the path into a pipe that the parent reads. A failed pipe or spawn, or a
    // nonzero exit, gives an empty string.
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy onto standard output must come before the closes, which then remove the child's
    // spare pipe ends.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // No newline in the format, so the output is the bare path and can go to fileExists unchanged.
    std::string format = "%{file}";
    // The "--" ends the options, so a font name that starts with a dash is still read as a
    // pattern.
    char* argv[] = {const_cast<char*>("fc-match"),
                    const_cast<char*>("-f"),
                    format.data(),
                    const_cast<char*>("--"),
                    const_cast<char*>(pattern.c_str()),
                    nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[512];
        ssize_t n;
        // The parent has closed its own write end by now; were it still open, read would keep
        // waiting after the child exits. Nothing more is appended once 4096 bytes are held.
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 && out.size() < 4096)
            out.append(buffer, static_cast<size_t>(n));
        // Reaps the child so that it does not stay behind as a zombie; its exit status decides
        // whether the output counts.
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    ::close(fds[0]);
    return fileExists(out) ? out : std::string();
}

std::string firstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (fileExists(p)) return p;
    return {};
}

// Returns a font file or an empty string. With japanese set the name is ignored altogether.
// Otherwise a name with a font suffix is a file to find through FileUtils, the system names go to
// Liberation Sans, and the rest is a family name for fc-match.
std::string lookUpFont(const std::string& fontName, bool japanese) {
    if (japanese) {
        std::string path = firstExisting({"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                          "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                          "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"});
        if (path.empty()) path = fcMatch(":lang=ja");
        return path;
    }
    if (hasSuffix(fontName, ".ttf") || hasSuffix(fontName, ".otf") || hasSuffix(fontName, ".ttc")) {
        std::string path = FileUtils::instance().fullPathForFilename(fontName);
        // A named file that is missing does not fall back to fc-match; the result is empty.
        return fileExists(path) ? path : std::string();
    }
    if (fontName.empty() || fontName == "Arial" || fontName == "Helvetica") {
        std::string path = firstExisting({"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
        if (path.empty()) path = fcMatch("Liberation Sans");
        return path;
    }
    // fc-match offers its closest font when it does not know the name, so the file need not be of
    // the family asked for.
    return fcMatch(fontName);
}

// Fonts stay open for the life of the process, one per file and pixel size.
class FontCache {
public:
    ~FontCache() {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
    }
    TTF_Font* open(const std::string& path, int pixelSize) {
        // SDL_ttf starts on the first request. If that fails nothing is stored, and the next
        // request tries again.
        if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
        auto key = std::make_pair(path, pixelSize);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        // A failed open is stored as null, and later calls return that null without touching the
        // file again.
        return fonts_[key] = TTF_OpenFont(path.c_str(), pixelSize);
    }

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

TTF_Font* openFont(const std::string& path, int pixelSize) {
    static FontCache cache;
    return cache.open(path, pixelSize);
}

bool isWideChar(uint32_t cp) {
    return line_break::IsWide(cp);
}

int textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

using WidthOf = std::function<int(const std::string&)>;

std::vector<std::string> wrapLines(const WidthOf& textWidth, const std::string& text, int maxWidth) {
    return BreakLines(text, maxWidth, textWidth);
}

// The same names that lookUpFont sends to Liberation Sans; for these renderAtDrawnSize tries the
// pixel font first.
bool isSystemFont(const std::string& fontName) {
    return fontName.empty() || fontName == "Arial" || fontName == "Helvetica";
}

std::string& pixelFontFile() {
    static std::string file;
    return file;
}

std::function<void(uint32_t)>& missingGlyphHandler() {
    static std::function<void(uint32_t)> handler;
    return handler;
}

// Labels that could not draw a character, until the host adds a font (main thread only).
std::set<LabelTTF*>& waitingLabels() {
    // Holds bare pointers, which is why the destructor of a label must take it out.
    static std::set<LabelTTF*> labels;
    return labels;
}

} // namespace

// Labels already rendered keep their picture; the new font shows at their next render.
void LabelTTF::setPixelFont(const std::string& fntFile) {
    pixelFontFile() = fntFile;
}

// Picks the whole multiple of the glyph height nearest to fontSize, halves going down, and at
// least 1. For height 16, size 24 gives 1.5 and ceil(1.0) = 1, while size 25 gives 1.5625 and
// ceil(1.0625) = 2. A height of 0 or less would spoil the division and yields 1.
int LabelTTF::pixelScaleFor(float fontSize, int glyphHeight) {
    if (glyphHeight <= 0) return 1;
    return std::max(1, static_cast<int>(std::ceil(fontSize / static_cast<float>(glyphHeight) - 0.5f)));
}

LabelTTF::LabelTTF() {
    anchor_ = Vec2(0.5f, 0.5f);
}

LabelTTF::~LabelTTF() {
    waitingLabels().erase(this);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new LabelTTF();
    label->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign);
    return autoreleased(label);
}

// Sets the fields directly, since the setters would each render. Returns true even when no font
// was found; the label then has its box size but no texture.
bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    render();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void LabelTTF::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    render();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size;
    render();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
    hAlign_ = alignment;
    render();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    vAlign_ = alignment;
    render();
}

void LabelTTF::setEllipsis(bool oneLineCut) {
    if (ellipsis_ == oneLineCut) return;
    ellipsis_ = oneLineCut;
    render();
}

// Both font paths come through here with their own measuring function, so they wrap and cut alike.
// The ellipsis needs a positive width to cut against; without one the text is broken into lines as
// usual.
std::vector<std::string> LabelTTF::layoutLines(const std::function<int(const std::string&)>& width,
                                               int wrapWidth) const {
    if (!ellipsis_ || wrapWidth <= 0) return wrapLines(width, text_, wrapWidth);
    return {FitWithEllipsis(text_, float(wrapWidth),
                            [&width](const std::string& line) { return float(width(line)); })};
}

namespace {
struct FontLookups {
    std::mutex mutex;
    std::map<std::pair<std::string, bool>, std::string> found;
};

FontLookups& fontLookups() {
    static FontLookups lookups;
    return lookups;
}
} // namespace

// Holds the lock through the lookup, so a second caller with the same key waits and then finds the
// answer instead of starting fc-match again. Empty results are remembered too, so a newly added
// font goes unseen for them until forgetFontLookups.
std::string LabelTTF::fontPathFor(const std::string& fontName, bool japanese) {
    FontLookups& lookups = fontLookups();
    std::lock_guard lock(lookups.mutex);
    auto key = std::make_pair(fontName, japanese);
    auto it = lookups.found.find(key);
    if (it != lookups.found.end()) return it->second;
    return lookups.found[key] = lookUpFont(fontName, japanese);
}

// An empty function switches off the reporting and the registering of waiting labels.
void LabelTTF::setMissingGlyphHandler(std::function<void(uint32_t)> handler) {
    missingGlyphHandler() = std::move(handler);
}

void LabelTTF::forgetFontLookups() {
    {
        // This scope must end before the loop below: render reaches fontPathFor, which takes the
        // same non-recursive mutex and would deadlock.
        FontLookups& lookups = fontLookups();
        std::lock_guard lock(lookups.mutex);
        lookups.found.clear();
    }
    // The shared set is emptied first, so a label whose text is now covered drops out, while one
    // still lacking a character is put back by its render. Walking a separate set keeps those
    // inserts away from the loop.
    const std::set<LabelTTF*> waiting = std::move(waitingLabels());
    waitingLabels().clear();
    for (LabelTTF* label : waiting) label->render();
}

// drawn tells which characters another font already covers; with a null font, whatever it rejects
// is missing. Stops at the first missing character, so a text lacking several reports the next one
// at a later render, when the first has become available. The handler can hear the same character
// repeatedly.
void LabelTTF::noteMissingGlyph(TTF_Font* font, const std::function<bool(uint32_t)>& drawn) {
    if (!missingGlyphHandler()) return;
    for (uint32_t cp : DecodeUtf8(text_)) {
        if (cp <= ' ' || drawn(cp) || (font && TTF_GlyphIsProvided32(font, cp))) continue;
        waitingLabels().insert(this);
        missingGlyphHandler()(cp);
        return;
    }
}

// One character that IsWide accepts is enough to make renderAtDrawnSize take the Japanese font for
// the whole label.
bool LabelTTF::containsJapanese(const std::string& text) {
    for (uint32_t cp : DecodeUtf8(text))
        if (isWideChar(cp)) return true;
    return false;
}

void LabelTTF::setSmallerSizeToFit(float smallerSize) {
    if (smallerSize_ == smallerSize) return;
    smallerSize_ = smallerSize;
    render();
}

// With fontSize_ 24 and smallerSize_ 18, the first attempt measures the block at 24; if it exceeds
// the box, everything is done again at 18. That second result stays even if it overflows too. A
// smaller size of 0, or one not below fontSize_, means a single attempt.
void LabelTTF::render() {
    drawnSize_ = fontSize_;
    renderAtDrawnSize();
    if (overflows_ && smallerSize_ > 0 && smallerSize_ < fontSize_) {
        drawnSize_ = smallerSize_;
        renderAtDrawnSize();
    }
}

// A side of the box that is 0 or negative takes its size from the text and cannot overflow. A
// block 101 wide overflows a width of 100; one of exactly 100 fits.
void LabelTTF::noteOverflow(int blockWidth, int blockHeight) {
    overflows_ = (dimensions_.width > 0 && static_cast<float>(blockWidth) > dimensions_.width) ||
                 (dimensions_.height > 0 && static_cast<float>(blockHeight) > dimensions_.height);
}

void LabelTTF::renderAtDrawnSize() {
    // Clearing first means that an early return below leaves a blank label instead of the previous
    // text's picture.
    texture_.reset();
    lines_.clear();
    overflows_ = false;
    setContentSize(Size(std::max(0.0f, dimensions_.width), std::max(0.0f, dimensions_.height)));
    if (isSystemFont(fontName_) && !pixelFontFile().empty() && renderPixel()) return;

    std::string path = fontPathFor(fontName_, containsJapanese(text_));
    int pixelSize = std::max(1, static_cast<int>(std::lround(drawnSize_)));
    TTF_Font* font = path.empty() ? nullptr : openFont(path, pixelSize);
    // Comes before the null check, so a label with no font at all is reported and waits too. The
    // lambda says that nothing is covered elsewhere.
    noteMissingGlyph(font, [](uint32_t) { return false; });
    if (!font) {
        Log("LabelTTF: no font for \"%s\" (%s)", fontName_.c_str(),
            path.empty() ? "not found" : TTF_GetError());
        return;
    }

    // Rounds down to keep wrapped lines inside a fractional box: 100.7 wraps at 100. Zero stands
    // for a box without a width.
    int wrapWidth = dimensions_.width > 0 ? static_cast<int>(std::floor(dimensions_.width)) : 0;
    lines_ = layoutLines([font](const std::string& t) { return textWidth(font, t); }, wrapWidth);
    int lineSkip = TTF_FontLineSkip(font);
    int blockWidth = 0;
    for (const auto& line : lines_) blockWidth = std::max(blockWidth, textWidth(font, line));
    int blockHeight = static_cast<int>(lines_.size()) * lineSkip;
    noteOverflow(blockWidth, blockHeight);

    float boxWidth = dimensions_.width > 0 ? dimensions_.width : static_cast<float>(blockWidth);
    float boxHeight = dimensions_.height > 0 ? dimensions_.height : static_cast<float>(blockHeight);
    setContentSize(Size(boxWidth, boxHeight));
    if (text_.empty()) return;

    // The texture rounds the box up to whole pixels, at least 1, while the content size keeps the
    // fraction: a box 100.5 wide gets 101 pixels.
    int texWidth = std::max(1, static_cast<int>(std::ceil(boxWidth)));
    int texHeight = std::max(1, static_cast<int>(std::ceil(boxHeight)));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, texWidth, texHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) {
        Log("LabelTTF: cannot make a %dx%d surface (%s)", texWidth, texHeight, SDL_GetError());
        return;
    }
    SDL_FillRect(target, nullptr, 0);

    // Rows count down from the top. A block taller than the box gives a negative top, for example
    // (40 - 60) / 2 = -10, and the blit clips what falls outside.
    int top = 0;
    if (vAlign_ == TextVAlignment::Center)
        top = (texHeight - blockHeight) / 2;
    else if (vAlign_ == TextVAlignment::Bottom)
        top = texHeight - blockHeight;
    // White lets the node's colour tint the text at draw time, so a new colour needs no new
    // texture.
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, lines_[i].c_str(), white);
        if (!line) continue;
        int x = 0;
        if (hAlign_ == TextAlignment::Center)
            x = (texWidth - line->w) / 2;
        else if (hAlign_ == TextAlignment::Right)
            x = texWidth - line->w;
        SDL_Rect dst{x, top + static_cast<int>(i) * lineSkip, line->w, line->h};
        // Copies colour and alpha as they are. Blending onto the transparent target would darken
        // the soft edges: white at alpha 128 would turn grey and be weakened again when the
        // texture is drawn.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, nullptr, target, &dst);
        SDL_FreeSurface(line);
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(texWidth) * texHeight * 4);
    SDL_LockSurface(target);
    // Goes row by row because pitch, the surface's bytes per row, may exceed texWidth * 4, while
    // the vector has no padding.
    for (int y = 0; y < texHeight; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * texWidth * 4,
                    static_cast<const uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch,
                    static_cast<size_t>(texWidth) * 4);
    SDL_UnlockSurface(target);
    SDL_FreeSurface(target);

    auto texture = adopt(new Texture2D());
    if (!texture->initWithData(pixels.data(), texWidth, texHeight, Size(boxWidth, boxHeight))) return;
    texture_ = texture;
}

// The pixel font's lines: the same box, wrapping and alignment as a TrueType label; false when the
// pixel font cannot be read (the label then falls back to TrueType).
bool LabelTTF::renderPixel() {
    auto pixel = PixelText::load(pixelFontFile());
    if (!pixel) return false;
    // Glyphs grow by whole factors, so the drawn height can differ from drawnSize_: with glyphs 16
    // high, size 25 gives scale 2 and glyphs 32 high.
    const int scale = pixelScaleFor(drawnSize_, pixel->glyphHeight());
    // The TrueType fallback draws only what the pixel font lacks; a text it covers whole never opens
    // one (the Japanese font is the first tried, and large).
    TTF_Font* fallback = nullptr;
    const std::vector<uint32_t> codes = DecodeUtf8(text_);
    const bool needsFallback =
        std::any_of(codes.begin(), codes.end(), [&pixel](uint32_t cp) { return !pixel->has(cp); });
    // Tries the Japanese font, then the label's own, and stops at the first that opens; if neither
    // does, fallback stays null. It is opened at the scaled glyph height rather than drawnSize_,
    // to match the pixel glyphs beside it.
    for (bool japanese : {true, false}) {
        if (!needsFallback) break;
        std::string path = fontPathFor(fontName_, japanese);
        if (!path.empty() && (fallback = openFont(path, pixel->glyphHeight() * scale))) break;
    }
    noteMissingGlyph(fallback, [&pixel](uint32_t cp) { return pixel->has(cp); });
    auto widthOf = [&](const std::string& t) { return pixel->measure(t, scale, fallback); };
    const int wrapWidth = dimensions_.width > 0 ? static_cast<int>(std::floor(dimensions_.width)) : 0;
    lines_ = layoutLines(widthOf, wrapWidth);
    const int lineSkip = pixel->lineHeight() * scale;
    const int glyphHeight = pixel->glyphHeight() * scale;
    int blockWidth = 0;
    for (const auto& line : lines_) blockWidth = std::max(blockWidth, widthOf(line));
    // The last line counts its glyph height without the gap below: three lines with line height
    // 18, glyph height 16 and scale 2 make 2 * 36 + 32 = 104.
    const int blockHeight = lines_.empty() ? 0 : static_cast<int>(lines_.size() - 1) * lineSkip + glyphHeight;
    noteOverflow(blockWidth, blockHeight);

    const float boxWidth = dimensions_.width > 0 ? dimensions_.width : static_cast<float>(blockWidth);
    const float boxHeight = dimensions_.height > 0 ? dimensions_.height : static_cast<float>(blockHeight);
    setContentSize(Size(boxWidth, boxHeight));
    // The box size is settled; returning false would send the empty text through the TrueType path
    // as well.
    if (text_.empty()) return true;

    const int texWidth = std::max(1, static_cast<int>(std::ceil(boxWidth)));
    const int texHeight = std::max(1, static_cast<int>(std::ceil(boxHeight)));
    std::vector<uint8_t> pixels(static_cast<size_t>(texWidth) * texHeight * 4, 0);
    int top = 0;
    if (vAlign_ == TextVAlignment::Center)
        top = (texHeight - blockHeight) / 2;
    else if (vAlign_ == TextVAlignment::Bottom)
        top = texHeight - blockHeight;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        const int w = widthOf(lines_[i]);
        int x = 0;
        if (hAlign_ == TextAlignment::Center)
            x = (texWidth - w) / 2;
        else if (hAlign_ == TextAlignment::Right)
            x = texWidth - w;
        pixel->draw(lines_[i], scale, fallback, pixels, texWidth, texHeight, x,
                    top + static_cast<int>(i) * lineSkip);
    }
    auto texture = adopt(new Texture2D());
    // Still true, since the pixel font was readable; the label just has no texture.
    if (!texture->initWithData(pixels.data(), texWidth, texHeight, Size(boxWidth, boxHeight))) return true;
    // Nearest filtering keeps the edges of the enlarged pixels hard when the label is scaled.
    texture->setAliasTexParameters();
    texture_ = texture;
    return true;
}

void LabelTTF::draw(Renderer& renderer, const Affine& transform) {
    if (!texture_) return;
    const Size& s = getContentSize();
    const Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(s.width, 0)),
                             transform.apply(Vec2(0, s.height)), transform.apply(Vec2(s.width, s.height))};
    // Uses the content size, not the texture size, so the rounded-up remainder stays out: 100.5 of
    // 101 pixels.
    Rect source(0, 0, s.width, s.height);
    renderer.addQuad(texture_.get(), corners, source, Color4B{color_.r, color_.g, color_.b, opacity_});
}

} // namespace eng
