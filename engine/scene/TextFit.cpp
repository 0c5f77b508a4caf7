#include "engine/scene/TextFit.h"

#include "engine/scene/LabelBMFont.h"
#include <vector>

namespace eng {

std::string FitWithEllipsis(const std::string& text, float maxWidth, const TextWidthFn& width) {
    std::string line;
    std::vector<size_t> ends; // byte offset after each character of line
    for (uint32_t cp : DecodeUtf8(text)) {
        AppendUtf8(line, cp == '\n' || cp == '\r' || cp == '\t' ? ' ' : cp);
        ends.push_back(line.size());
    }
    if (width(line) <= maxWidth) return line;
    // The longest prefix that fits with the ellipsis; widths grow with the prefix, so search.
    size_t lo = 0, hi = ends.size(); // prefix of lo characters fits, of hi does not (hi = all known)
    const auto fits = [&](size_t count) {
        std::string head = line.substr(0, count == 0 ? 0 : ends[count - 1]);
        while (!head.empty() && head.back() == ' ') head.pop_back();
        return width(head + kEllipsis) <= maxWidth;
    };
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    std::string head = line.substr(0, lo == 0 ? 0 : ends[lo - 1]);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    return head + kEllipsis;
}

} // namespace eng
