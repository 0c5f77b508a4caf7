/*
 * Prepares text for the avatar labels and formats times and messages. Label text and formatted
 * messages go through one filter that repairs the UTF-8, drops control characters and cuts at a
 * byte limit without splitting a character.
 */
#include "online/avatar/AvatarText.h"

#include "app/TextFormat.h"
#include "engine/io/TextEditBox.h"
#include "engine/scene/LabelTTF.h"
#include <cstdio>

namespace avatar {

namespace {
// The formatted message buffer of the avatar page held 64 bytes with its terminator.
constexpr size_t kFormattedTextBytes = 63;
} // namespace

// Copies whole characters until the next one would pass maxBytes. With a limit of 5, characters of
// 1, 2 and 3 bytes give the first two, 3 bytes in all. The length comes from the lead byte alone,
// so the text must be sanitized first.
std::string CleanText(const std::string& text, size_t maxBytes) {
    const std::string valid = eng::TextEditBox::sanitizeUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size();) {
        const unsigned char lead = static_cast<unsigned char>(valid[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (out.size() + length > maxBytes) break;
        // Line breaks are part of the host's messages; other control characters are not text.
        if (length > 1 || lead >= 0x20 || lead == '\n') out.append(valid, i, length);
        i += length;
    }
    return out;
}

eng::LabelTTF* MakeLabel(const std::string& text, float size, const eng::Size& box, eng::TextAlignment align,
                         const eng::Color3B& color) {
    eng::LabelTTF* label =
        eng::LabelTTF::create(CleanText(text), "Arial", size, box, align, eng::TextVAlignment::Center);
    if (label) label->setColor(color);
    return label;
}

void SetLabelText(eng::LabelTTF* label, const std::string& text) {
    if (label) label->setString(CleanText(text));
}

// Takes hundredths of a second: 7545 becomes 01:15'45. Negative times show as zero, and minutes
// wrap after 99.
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
