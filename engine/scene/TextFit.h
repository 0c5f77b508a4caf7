#pragma once
// Cutting one line of text to a width: what a label does with a nickname or any text that must stay
// inside its column. Whole characters only (never inside a UTF-8 sequence), an ellipsis at the end of
// a cut text, and the ellipsis alone when not even one character fits beside it.
#include <functional>
#include <string>

namespace eng {

// Width of a text in points, as the label's font lays it out.
using TextWidthFn = std::function<float(const std::string& utf8)>;

inline const char* const kEllipsis = "\xE2\x80\xA6"; // U+2026

// `text` unchanged when it fits in maxWidth; otherwise its longest prefix that fits with the
// ellipsis after it (trailing spaces of the prefix dropped). Line breaks and tabs count as spaces;
// bytes that are not valid UTF-8 come out as U+FFFD.
std::string FitWithEllipsis(const std::string& text, float maxWidth, const TextWidthFn& width);

} // namespace eng
