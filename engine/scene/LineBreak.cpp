#include "engine/scene/LineBreak.h"

#include "engine/scene/LabelBMFont.h"

namespace eng {

namespace line_break {

constexpr uint32_t kWordMark = 0x200B;

bool IsWide(uint32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30ff) || (cp >= 0x3400 && cp <= 0x4dbf) ||
           (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xff00 && cp <= 0xffef);
}

bool NoLineStart(uint32_t cp) {
    static const std::u32string marks =
        U"、。，．・：；？！ー－〜）］｝」』】〕〉》ゝゞぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ…‥"
        U")]},.:;!?%";
    return marks.find(char32_t(cp)) != std::u32string::npos;
}

bool NoLineEnd(uint32_t cp) {
    static const std::u32string marks = U"（［｛「『【〔〈《([{";
    return marks.find(char32_t(cp)) != std::u32string::npos;
}

namespace {

// After these a break reads as the end of a phrase.
bool EndsPhrase(uint32_t cp) {
    static const std::u32string marks = U"、。，．！？：；」』）…!?,.;: ";
    return cp == kWordMark || marks.find(char32_t(cp)) != std::u32string::npos;
}

bool IsHiragana(uint32_t cp) {
    return cp >= 0x3041 && cp <= 0x309f;
}

bool IsKanjiOrKatakana(uint32_t cp) {
    return (cp >= 0x30a1 && cp <= 0x30ff) || (cp >= 0x3400 && cp <= 0x4dbf) || (cp >= 0x4e00 && cp <= 0x9fff);
}

// Japanese marks no words, but a phrase mostly ends in hiragana (its particle or ending) and the next
// begins with a kanji or katakana: break there. Not after the polite prefixes お and ご that lean on
// the word after them ("再度お試し", "ご確認").
bool StartsWord(const std::vector<uint32_t>& cps, size_t i) {
    const uint32_t before = cps[i - 1];
    if (!IsHiragana(before) || !IsKanjiOrKatakana(cps[i])) return false;
    const bool prefix = (before == U'お' || before == U'ご') && (i < 2 || !IsHiragana(cps[i - 2]));
    return !prefix;
}

bool CanBreakBetween(uint32_t before, uint32_t after) {
    if (before == ' ' || before == kWordMark) return after != ' ' && !NoLineStart(after);
    if (after == kWordMark) return false; // the break comes after the mark
    return (IsWide(before) || IsWide(after)) && !NoLineStart(after) && !NoLineEnd(before);
}

std::string Encode(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (cps[i] != kWordMark) AppendUtf8(out, cps[i]);
    }
    return out;
}

void Trim(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    s.erase(0, b);
}

void BreakParagraph(const std::vector<uint32_t>& cps, int maxWidth, const LineWidthFn& width,
                    std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < cps.size() && cps[start] == ' ') ++start;
    // The last places a line may break before (0: none yet): anywhere the rules allow, between two
    // words as the script shows them, after a phrase.
    size_t any = 0, word = 0, phrase = 0;
    for (size_t i = start; i < cps.size(); ++i) {
        if (i > start && CanBreakBetween(cps[i - 1], cps[i])) {
            any = i;
            if (EndsPhrase(cps[i - 1]))
                phrase = i;
            else if (StartsWord(cps, i))
                word = i;
        }
        if (i == start || width(Encode(cps, start, i + 1)) <= maxWidth) continue;
        if (cps[i] == ' ') continue; // spaces may run past the edge; they are trimmed
        size_t cut = 0;
        if (phrase > start && 2 * width(Encode(cps, start, phrase)) >= maxWidth)
            cut = phrase;
        else if (word > start && 2 * width(Encode(cps, start, word)) >= maxWidth)
            cut = word;
        else if (any > start)
            cut = any;
        else {
            // No place to break: cut where it overflows, but never before a closing mark or after
            // an opening one where moving the cut back helps.
            const auto bad = [&](size_t c) { return NoLineStart(cps[c]) || NoLineEnd(cps[c - 1]); };
            size_t back = i;
            while (back > start + 1 && bad(back)) --back;
            cut = bad(back) ? i : back;
        }
        std::string line = Encode(cps, start, cut);
        Trim(line);
        lines.push_back(line);
        start = cut;
        while (start < cps.size() && cps[start] == ' ') ++start;
        any = word = phrase = 0;
        i = start; // the loop's ++i moves past the line's first character, which always fits
        if (start >= cps.size()) return;
    }
    std::string line = Encode(cps, start, cps.size());
    Trim(line);
    lines.push_back(line);
}

} // namespace
} // namespace line_break

std::vector<std::string> BreakLines(const std::string& text, int maxWidth, const LineWidthFn& width) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t nl = text.find('\n', from);
        const std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (maxWidth <= 0) {
            lines.push_back(para);
        } else {
            const size_t before = lines.size();
            line_break::BreakParagraph(DecodeUtf8(para), maxWidth, width, lines);
            if (lines.size() == before) lines.push_back("");
        }
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return lines;
}

} // namespace eng
