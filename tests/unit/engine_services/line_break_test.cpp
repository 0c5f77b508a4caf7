/*
 * Tests BreakLines without any font: the measure is passed in as a function, and a simple unit
 * count takes its place here, so expected lines can be worked out by hand. One test compares exact
 * results from a table, the other sweeps over widths and checks rules that hold for each line.
 */
#include "engine/scene/LineBreak.h"

#include "engine/scene/LabelBMFont.h"
#include <gtest/gtest.h>

using eng::BreakLines;

namespace {

// A monospaced measure: a Japanese character two units, anything else one; the word mark none.
int Units(const std::string& text) {
    // Counts decoded characters, not bytes: "IDを" is 1 + 1 + 2 = 4 units.
    int w = 0;
    for (uint32_t cp : eng::DecodeUtf8(text)) w += cp == 0x200B ? 0 : eng::line_break::IsWide(cp) ? 2 : 1;
    return w;
}

// A slash marks each break, so an empty line shows up as two slashes in a row.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "/" : "") + lines[i];
    return out;
}

struct Case {
    const char* text;
    int width; // units: a Japanese character is 2
    const char* lines;
    const char* why;
};

} // namespace

TEST(LineBreak, JapaneseAndEnglishBreakByTheirRules) {
    // In "削除しますか？" at width 12, the first six characters fill the line exactly. The question mark
    // may not start the next one, so か moves down with it.
    const Case cases[] = {
        {"the quick brown fox", 10, "the quick/brown fox", "English breaks at spaces"},
        {"extraordinarily", 6, "extrao/rdinar/ily", "a word wider than the line is cut"},
        {"オンラインで再度お試しください。", 20, "オンラインで/再度お試しください。",
         "between words (kana, then a kanji), not inside お試し"},
        {"通信できません。オンラインで再度お試しください。", 24,
         "通信できません。/オンラインで/再度お試しください。",
         "after the full stop, then between words, never inside a word"},
        {"削除しますか？", 12, "削除します/か？", "a question mark never starts a line"},
        {"ラーメンです", 4, "ラー/メン/です", "the long-vowel mark never starts a line"},
        {"ドラッグして", 4, "ド/ラッ/グし/て", "nor a small kana: it stays with the kana before it"},
        {"「はい」を押す", 8, "「はい」/を押す", "no line starts with a closing bracket"},
        {"あ「いう", 4, "あ/「い/う", "an opening bracket moves down with what it opens"},
        {"あいう\xE2\x80\x8B"
         "えお",
         8, "あいう/えお", "the text's word mark is preferred and never drawn"},
        {"IDを教えてフレンドになろう。タッチでIDを表示します。", 30,
         "IDを教えてフレンドになろう。/タッチでIDを表示します。", "Latin inside Japanese stays whole"},
        {"Kai　です", 100, "Kai　です", "a line that fits is left alone"},
        {"one\n\ntwo", 10, "one//two", "new lines are kept, empty ones too"},
        {"ーーーー", 4, "ーー/ーー", "a run of marks with no place to break is cut where it overflows"},
    };
    for (const Case& c : cases) EXPECT_EQ(Joined(BreakLines(c.text, c.width, Units)), c.lines) << c.why;
}

TEST(LineBreak, NoLineIsWiderThanTheWidthWhereABreakIsAllowed) {
    const std::string text = "ランキングサーバーに接続できません。もう一度お試しください。";
    // Width 4 is the least that holds a Japanese character together with a mark that must stay
    // beside it. The text is 60 units long, so it still wraps at 40.
    for (int width = 4; width <= 40; ++width) {
        std::string back;
        for (const std::string& line : BreakLines(text, width, Units)) {
            EXPECT_LE(Units(line), width) << line;
            const uint32_t first = eng::DecodeUtf8(line).front();
            EXPECT_FALSE(eng::line_break::NoLineStart(first)) << "width " << width << ": " << line;
            // The text has no spaces or new lines to drop at a break, so the lines put end to end
            // must equal it.
            back += line;
        }
        EXPECT_EQ(back, text) << "nothing lost or added at width " << width;
    }
}
