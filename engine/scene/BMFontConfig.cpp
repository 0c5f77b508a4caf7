/*
 * Reads the line-based text of a bitmap font into glyph rectangles, kerning amounts and the name
 * of a page picture. load resolves the file name, looks in a process-wide cache and otherwise
 * hands the file's text to parse. parse walks the lines in order: splitLine cuts a line into tag
 * and pairs, and readFields turns pairs into checked integers. A common line has to come before
 * the first char line, because glyph rectangles are tested against its page size. One malformed
 * line refuses the whole font.
 */
#include "engine/scene/BMFontConfig.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <charconv>
#include <vector>

namespace eng {

namespace {

// Bounds that no real font comes near; past them the file is corrupt.
constexpr int kMaxCoordinate = 1 << 16;
constexpr size_t kMaxGlyphs = 1 << 16;
// 4194304 bytes; load hands this to getFileData as the limit.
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
        // The one successful way out: the line ended between pairs. A blank line also leaves here,
        // with an empty tag and no pairs, and parse skips it.
        if (i >= n) return true;
        const size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        // A word without '=' spoils the line: in "char id=65 bold" the scan of bold reaches the
        // end of the line.
        if (i >= n || line[i] != '=') return false;
        std::string key = line.substr(keyStart, i - keyStart);
        ++i; // '='
        std::string value;
        if (i < n && line[i] == '"') {
            // A quoted value runs to the next quote mark, with no escapes, so file="my font.png"
            // keeps its space. A quote left open makes the line malformed.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        // Catches a pair such as =5, whose key scan stops at once.
        if (key.empty()) return false;
        pairs.emplace_back(std::move(key), std::move(value));
    }
}

// Accepts a whole decimal number from -65535 to 65535 with nothing around it. from_chars takes no
// leading blank or plus sign, and end == last refuses trailing text, so "12px" fails. The range
// keeps later sums such as x + width within int. out may already be overwritten when the range
// test fails.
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
    // An absent optional field leaves its target untouched, so the caller must set a usable
    // default first.
    bool required;
};

// A key that appears twice is converted both times: the last value stands, yet a bad earlier one
// still fails. Keys outside the list are ignored, so a line may carry attributes the layout has no
// use for.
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

// Returns the first value under the key, or null. The pointer refers into pairs, so it is good
// only until splitLine refills them for the next line.
const std::string* findValue(const Pairs& pairs, const char* key) {
    for (const auto& [k, v] : pairs) {
        if (k == key) return &v;
    }
    return nullptr;
}

} // namespace

// Fills a local config and moves it to out at the very end, so a refused font leaves out as it
// was. Line numbers in error count from 1; the checks after the loop report the last line read, or
// 0 for an empty text.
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
            // A second one could shrink the page under glyphs already checked against it.
            if (sawCommon) return fail(lineNo, "a second common line");
            int pages = 1;
            if (!readFields(pairs,
                            {{"lineHeight", &config.lineHeight, true},
                             {"base", &config.base, true},
                             {"scaleW", &config.scaleW, true},
                             {"scaleH", &config.scaleH, true},
                             {"pages", &pages, false}},
                            bad))
                return fail(lineNo, bad);
            if (config.lineHeight <= 0) return fail(lineNo, "lineHeight must be positive");
            if (config.scaleW <= 0 || config.scaleH <= 0) return fail(lineNo, "page size must be positive");
            sawCommon = true;
        } else if (tag == "page") {
            int id = 0;
            if (!readFields(pairs, {{"id", &id, true}}, bad)) return fail(lineNo, bad);
            const std::string* file = findValue(pairs, "file");
            if (!file || file->empty()) return fail(lineNo, "page without a file");
            // Other pages must still carry a valid id and a file name, but their pictures are
            // dropped, and LabelBMFont draws no glyph that refers to them.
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
            // Negative values could pass the upper bound test below, for example x -5 with width
            // 10, so they are refused first.
            if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0)
                return fail(lineNo, "negative glyph rectangle");
            // Glyphs are cut from the page picture; one reaching past it would sample outside.
            if (!sawCommon || g.x + g.width > config.scaleW || g.y + g.height > config.scaleH)
                return fail(lineNo, "glyph rectangle outside the page");
            if (config.glyphs.size() >= kMaxGlyphs) return fail(lineNo, "too many glyphs");
            // Ids went through toInt as well, so they lie in 0 to 65535. A repeated id overwrites
            // the earlier glyph.
            config.glyphs[uint32_t(id)] = g;
        } else if (tag == "kerning") {
            int first = -1, second = -1, amount = 0;
            if (!readFields(pairs,
                            {{"first", &first, true}, {"second", &second, true}, {"amount", &amount, true}},
                            bad))
                return fail(lineNo, bad);
            if (first < 0 || second < 0) return fail(lineNo, "negative kerning char");
            // The first character fills the high half of the key, so the pair (1, 2) becomes
            // 4294967298 and differs from (2, 1). Neither has to be a glyph of the font.
            config.kernings[KerningKey(uint32_t(first), uint32_t(second))] = amount;
        }
        // info, chars, kernings and unknown tags carry nothing the layout needs.
    }
    if (!sawCommon) return fail(lineNo, "no common line");
    if (!sawPage) return fail(lineNo, "no page 0");
    if (config.glyphs.empty()) return fail(lineNo, "no glyphs");
    out = std::move(config);
    return true;
}

// Hands out one shared config per resolved path. The cache keeps its own reference, so later calls
// get the same object without rereading the file. The map has no lock, so calls must not overlap
// across threads.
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
        // Failures are not cached: the next request reads the file and logs again.
        return nullptr;
    }
    cache[path] = config;
    return config;
}

} // namespace eng
