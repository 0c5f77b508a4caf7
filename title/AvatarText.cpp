#include "title/AvatarText.h"

#include "app/TextFormat.h"
#include "engine/scene/LabelTTF.h"
#include <algorithm>
#include <cstdio>

namespace avatar {

namespace {
// The formatted message buffer of the avatar page held 64 bytes with its terminator.
constexpr size_t kFormattedTextBytes = 63;
// The length of the well-formed UTF-8 sequence at text[i], or 0 when the byte there starts none.
size_t SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

std::string CleanText(const std::string& text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            ++i; // a stray byte: dropped
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // Line breaks belong to the host's messages; other control characters are not text.
        const bool control = length == 1 && ((lead < 0x20 && lead != '\n') || lead == 0x7F);
        if (!control) {
            if (out.size() + length > maxBytes) break;
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

eng::LabelTTF* MakeLabel(const std::string& text, float size, const eng::Size& box, eng::TextAlignment align,
                         const eng::Color3B& color) {
    eng::LabelTTF* label =
        eng::LabelTTF::create(CleanText(text), "Arial", size, box, align, eng::TextVAlignment::Center);
    label->setColor(color);
    return label;
}

eng::LabelTTF* MakeNameLabel(const std::string& text, float size, const eng::Size& box,
                             eng::TextAlignment align, const eng::Color3B& color) {
    eng::LabelTTF* label = MakeLabel(text, size, box, align, color);
    label->setEllipsis(true);
    return label;
}

eng::Rect NicknameField() {
    // The plate is 160 x 32 at (147, 47); its white inside ends 4 points from the edges, and the
    // avatar covers its left end up to x 80. The name starts at x 100, as it always has.
    return eng::Rect(100, 35, 122, 24);
}

void SetLabelText(eng::LabelTTF* label, const std::string& text) {
    if (label) label->setString(CleanText(text));
}

std::string FormatTime(int t) {
    if (t < 0) t = 0;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d'%02d", (t % 600000) / 6000, (t % 6000) / 100, t % 100);
    return buffer;
}

std::string FormatWithString(const std::string& format, const std::string& value) {
    return CleanText(FormatTextWithString(format, value), kFormattedTextBytes);
}

} // namespace avatar
