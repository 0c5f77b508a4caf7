#include "engine/scene/LabelBMFont.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace eng {

namespace {

// Bounds that no real font comes near; past them the file is corrupt.
constexpr int kMaxCoordinate = 1 << 16;
constexpr size_t kMaxGlyphs = 1 << 16;
constexpr size_t kMaxFontBytes = 4u << 20;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Splits one line into its tag and key=value pairs; values may be quoted (and then hold spaces).
bool splitLine(const std::string& line, std::string& tag, Pairs& pairs) {
    size_t i = 0;
    const size_t n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    const size_t tagStart = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(tagStart, i - tagStart);
    pairs.clear();
    while (true) {
        skipSpace();
        if (i >= n) return true;
        const size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        if (i >= n || line[i] != '=') return false;
        std::string key = line.substr(keyStart, i - keyStart);
        ++i; // '='
        std::string value;
        if (i < n && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (key.empty()) return false;
        pairs.emplace_back(std::move(key), std::move(value));
    }
}

bool toInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && out > -kMaxCoordinate && out < kMaxCoordinate;
}

// Reads the integer fields a line must or may carry; false names the first bad one in `bad`.
struct Field {
    const char* key;
    int* target;
    bool required;
};

bool readFields(const Pairs& pairs, std::initializer_list<Field> fields, std::string& bad) {
    for (const Field& f : fields) {
        bool found = false;
        for (const auto& [key, value] : pairs) {
            if (key != f.key) continue;
            found = true;
            if (!toInt(value, *f.target)) {
                bad = std::string(f.key) + "=" + value;
                return false;
            }
        }
        if (!found && f.required) {
            bad = std::string("missing ") + f.key;
            return false;
        }
    }
    return true;
}

const std::string* findValue(const Pairs& pairs, const char* key) {
    for (const auto& [k, v] : pairs) {
        if (k == key) return &v;
    }
    return nullptr;
}

uint64_t kerningKey(uint32_t first, uint32_t second) {
    return (uint64_t(first) << 32) | second;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool BMFontConfig::parse(const std::string& text, BMFontConfig& out, std::string* error) {
    auto fail = [&](size_t lineNo, const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    BMFontConfig config;
    bool sawCommon = false, sawPage = false, sawInfoOrCommonFirst = false;
    size_t lineNo = 0, pos = 0;
    std::string tag;
    Pairs pairs;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.find('\0') != std::string::npos) return fail(lineNo, "binary data");
        if (!splitLine(line, tag, pairs)) return fail(lineNo, "malformed key=value pair");
        if (tag.empty()) continue;
        if (!sawInfoOrCommonFirst) {
            if (tag != "info" && tag != "common") return fail(lineNo, "not a BMFont text file");
            sawInfoOrCommonFirst = true;
        }
        std::string bad;
        if (tag == "common") {
            int pages = 1;
            if (!readFields(pairs,
                            {{"lineHeight", &config.lineHeight, true},
                             {"base", &config.base, true},
                             {"scaleW", &config.scaleW, false},
                             {"scaleH", &config.scaleH, false},
                             {"pages", &pages, false}},
                            bad))
                return fail(lineNo, bad);
            if (config.lineHeight <= 0) return fail(lineNo, "lineHeight must be positive");
            sawCommon = true;
        } else if (tag == "page") {
            int id = 0;
            if (!readFields(pairs, {{"id", &id, true}}, bad)) return fail(lineNo, bad);
            const std::string* file = findValue(pairs, "file");
            if (!file || file->empty()) return fail(lineNo, "page without a file");
            if (id == 0) {
                // The picture must lie beside the font.
                if ((*file)[0] == '/' || file->find("..") != std::string::npos)
                    return fail(lineNo, "page file outside the font's folder");
                config.pageFile = *file;
                sawPage = true;
            }
        } else if (tag == "char") {
            int id = -1;
            BMFontGlyph g;
            if (!readFields(pairs,
                            {{"id", &id, true},
                             {"x", &g.x, true},
                             {"y", &g.y, true},
                             {"width", &g.width, true},
                             {"height", &g.height, true},
                             {"xoffset", &g.xoffset, false},
                             {"yoffset", &g.yoffset, false},
                             {"xadvance", &g.xadvance, true},
                             {"page", &g.page, false}},
                            bad))
                return fail(lineNo, bad);
            if (id < 0) return fail(lineNo, "negative char id");
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0)
                return fail(lineNo, "negative glyph rectangle");
            if (config.glyphs.size() >= kMaxGlyphs) return fail(lineNo, "too many glyphs");
            config.glyphs[uint32_t(id)] = g;
        } else if (tag == "kerning") {
            int first = -1, second = -1, amount = 0;
            if (!readFields(pairs,
                            {{"first", &first, true}, {"second", &second, true}, {"amount", &amount, true}},
                            bad))
                return fail(lineNo, bad);
            if (first < 0 || second < 0) return fail(lineNo, "negative kerning char");
            config.kernings[kerningKey(uint32_t(first), uint32_t(second))] = amount;
        }
        // info, chars, kernings and unknown tags carry nothing the layout needs.
    }
    if (!sawCommon) return fail(lineNo, "no common line");
    if (!sawPage) return fail(lineNo, "no page 0");
    if (config.glyphs.empty()) return fail(lineNo, "no glyphs");
    out = std::move(config);
    return true;
}

std::shared_ptr<const BMFontConfig> BMFontConfig::load(const std::string& fntFile) {
    static std::map<std::string, std::shared_ptr<const BMFontConfig>> cache;
    const std::string path = FileUtils::instance().fullPathForFilename(fntFile);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string text;
    if (!FileUtils::instance().getFileData(fntFile, text, kMaxFontBytes)) {
        Log("LabelBMFont: cannot read font \"%s\"", fntFile.c_str());
        return nullptr;
    }
    auto config = std::make_shared<BMFontConfig>();
    std::string error;
    if (!parse(text, *config, &error)) {
        Log("LabelBMFont: \"%s\" is not a usable font (%s)", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    cache[path] = config;
    return config;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    constexpr uint32_t kReplacement = 0xFFFD;
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int extra = 0;
        uint32_t cp = 0, minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= size_t(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (j <= size_t(extra)) { // truncated sequence: drop what was read, resume at the bad byte
            out.push_back(kReplacement);
            i += j;
            continue;
        }
        i += j;
        const bool valid = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacement);
    }
    return out;
}

// --- LabelBMFont ---

LabelBMFont::LabelBMFont() {
    anchor_ = Vec2(0.5f, 0.5f);
}
LabelBMFont::~LabelBMFont() = default;

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    auto* label = new LabelBMFont();
    label->initWithString(text, fntFile, width, alignment);
    return autoreleased(label);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    if (!Node::init()) return false;
    text_ = text;
    width_ = width;
    alignment_ = alignment;
    config_ = BMFontConfig::load(fntFile);
    // The page lies beside the font, so its name resolves the way the font's did.
    texture_ =
        config_ ? TextureCache::instance().addImage(directoryOf(fntFile) + config_->pageFile) : nullptr;
    layout();
    return config_ && texture_;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    layout();
}

void LabelBMFont::layout() {
    quads_.clear();
    if (!config_) {
        setContentSize(Size());
        return;
    }
    const BMFontConfig& font = *config_;

    // First pass: glyphs of each line at pen positions from x 0, and each line's width.
    struct Placed {
        const BMFontGlyph* glyph;
        float x;
        int line;
    };
    std::vector<Placed> placed;
    std::vector<float> lineWidths(1, 0.0f);
    float pen = 0;
    uint32_t previous = 0;
    for (uint32_t cp : DecodeUtf8(text_)) {
        if (cp == '\n') {
            lineWidths.back() = pen;
            lineWidths.push_back(0.0f);
            pen = 0;
            previous = 0;
            continue;
        }
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) continue; // not in the font: no picture, no advance
        if (previous) {
            if (auto k = font.kernings.find(kerningKey(previous, cp)); k != font.kernings.end())
                pen += k->second;
        }
        placed.push_back({&it->second, pen, int(lineWidths.size()) - 1});
        pen += float(it->second.xadvance);
        previous = cp;
    }
    lineWidths.back() = pen;

    const float longest = *std::max_element(lineWidths.begin(), lineWidths.end());
    const float boxWidth = width_ >= 0 ? width_ : longest;
    const float lineHeight = float(font.lineHeight);
    const float boxHeight = lineHeight * float(lineWidths.size());
    setContentSize(Size(boxWidth, boxHeight));

    std::vector<float> lineShift(lineWidths.size(), 0.0f);
    for (size_t i = 0; i < lineWidths.size(); ++i) {
        const float room = boxWidth - lineWidths[i];
        // Whole points keep centred pixel text on the pixel grid.
        if (alignment_ == TextAlignment::Center) lineShift[i] = std::floor(room / 2);
        if (alignment_ == TextAlignment::Right) lineShift[i] = room;
    }

    for (const Placed& p : placed) {
        const BMFontGlyph& g = *p.glyph;
        if (g.width == 0 || g.height == 0 || g.page != 0) continue;
        const float lineTop = boxHeight - lineHeight * float(p.line);
        const float top = lineTop - float(g.yoffset);
        Quad q;
        q.source = Rect(float(g.x), float(g.y), float(g.width), float(g.height));
        q.dest = Rect(lineShift[size_t(p.line)] + p.x + float(g.xoffset), top - float(g.height),
                      float(g.width), float(g.height));
        quads_.push_back(q);
    }
}

std::vector<Rect> LabelBMFont::getGlyphRects() const {
    std::vector<Rect> rects;
    rects.reserve(quads_.size());
    for (const Quad& q : quads_) rects.push_back(q.dest);
    return rects;
}

void LabelBMFont::draw(Renderer& renderer, const Affine& transform) {
    if (!visible_ || !texture_) return;
    const Color4B color{color_.r, color_.g, color_.b, opacity_};
    for (const Quad& q : quads_) {
        const Rect& d = q.dest;
        const Vec2 corners[4] = {
            transform.apply(Vec2(d.getMinX(), d.getMinY())), transform.apply(Vec2(d.getMaxX(), d.getMinY())),
            transform.apply(Vec2(d.getMinX(), d.getMaxY())), transform.apply(Vec2(d.getMaxX(), d.getMaxY()))};
        renderer.addQuad(texture_.get(), corners, q.source, color);
    }
}

} // namespace eng
