/*
 * Fills placeholders by walking the text once and copying every character that is not part of a
 * recognised one. Inserted values go straight to the output and are not scanned, so a "%s" or "%%"
 * inside a value comes out unchanged.
 */
#include "app/TextFormat.h"

#include <cstdio>
#include <vector>

namespace {

// Reads an integer placeholder at text[i] ('%' there): "%d" or "%0Nd". Returns its length, 0 if none.
size_t IntPlaceholderAt(const std::string& text, size_t i, int& width) {
    if (i + 1 < text.size() && text[i + 1] == 'd') {
        width = 0;
        return 2;
    }
    // "%05d" sets width to 5 and returns 4, while "%5d", "%00d" and "%12d" are not recognised.
    if (i + 3 < text.size() && text[i + 1] == '0' && text[i + 2] >= '1' && text[i + 2] <= '9' &&
        text[i + 3] == 'd') {
        width = text[i + 2] - '0';
        return 4;
    }
    return 0;
}

std::string IntText(int value, int width) {
    char buf[32];
    // Width 3 turns 7 into "007" and width 0 leaves it as "7". Widths end at 9 and an int needs at
    // most 11 characters, so the buffer is large enough.
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

} // namespace

std::string FormatTextWithString(const std::string& text, const std::string& value) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Given "%s: 100%% %s" and "Bob", the result is "Bob: 100% %s", since the second "%s"
            // is copied as text.
            if (text[i + 1] == 's' && !used) {
                out += value;
                used = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FormatTextWithInts(const std::string& text, std::initializer_list<int> values) {
    std::vector<int> pending(values);
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            int width = 0;
            size_t len = IntPlaceholderAt(text, i, width);
            // "%d/%02d" with 3 and 7 gives "3/07"; with 3 alone it gives "3/%02d".
            if (len && next < pending.size()) {
                out += IntText(pending[next++], width);
                // One less than the length, because the loop's own ++i takes the last step.
                i += len - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
