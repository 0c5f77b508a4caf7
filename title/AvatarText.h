#pragma once
// Text helpers of the avatar and ranking screens. Nicknames come from other players through the
// server, so every text a label shows is cleaned to valid UTF-8 first; characters the font lacks are
// left to the font's missing-glyph box.
#include "engine/core/Geometry.h"
#include "engine/scene/LabelBMFont.h"
#include <string>

namespace eng {
class LabelTTF;
}

namespace avatar {

// A one-line "Arial" label in a box, vertically centred, in the given colour; the text is cleaned.
// Never null, nor is the name label below.
// Never null, nor is the name label below.
eng::LabelTTF* MakeLabel(const std::string& text, float size, const eng::Size& box, eng::TextAlignment align,
                         const eng::Color3B& color);
// The same for a name: one line, cut to the box's width with an ellipsis so it stays in its column.
eng::LabelTTF* MakeNameLabel(const std::string& text, float size, const eng::Size& box,
                             eng::TextAlignment align, const eng::Color3B& color);
// The nickname plate of the avatar screens ("avatar_010.png" beside the avatar): the white field right
// of the avatar where the nickname is written and typed, in UI points relative to the screens' origin.
eng::Rect NicknameField();
// Sets a label's text, cleaned.
void SetLabelText(eng::LabelTTF* label, const std::string& text);
// Valid UTF-8 with control characters dropped, at most maxBytes bytes (cut on a character boundary).
std::string CleanText(const std::string& text, size_t maxBytes = 256);
// A time in hundredths as "MM:SS'hh" (minutes wrap at 100).
std::string FormatTime(int hundredths);
// A host text with one %s (the friend ID, a nickname), limited to a 64-byte buffer's worth.
std::string FormatWithString(const std::string& format, const std::string& value);

} // namespace avatar
