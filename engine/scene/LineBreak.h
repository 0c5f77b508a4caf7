#pragma once
// Breaking a text into lines of a width, by the rules of both scripts the game writes: English
// breaks at spaces; Japanese between any two characters except that no line starts with closing
// punctuation, a small kana or the long-vowel mark, and no line ends with an opening bracket. A break
// after punctuation, a space or a word mark (U+200B, never drawn) is preferred to one inside a
// phrase, as long as the line keeps at least half the width. A single word wider than the line is cut
// where it overflows, still keeping a closing mark with the character before it.
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The width of a text, in whatever unit maxWidth is in.
using LineWidthFn = std::function<int(const std::string& utf8)>;

// The lines of text ('\n' starts a new one) no wider than maxWidth where the rules allow; maxWidth 0
// or less breaks only at '\n'. Spaces at the ends of a line and word marks are dropped.
std::vector<std::string> BreakLines(const std::string& text, int maxWidth, const LineWidthFn& width);

namespace line_break {
bool IsWide(uint32_t cp);
bool NoLineStart(uint32_t cp);
bool NoLineEnd(uint32_t cp);
} // namespace line_break

} // namespace eng
