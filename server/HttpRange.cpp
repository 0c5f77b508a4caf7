#include "server/HttpRange.h"

#include <cctype>
#include <limits>

namespace {
// Reads the digits at text[at..end); a number beyond 64 bits saturates (a range past any file).
bool ReadNumber(const std::string& text, size_t at, size_t end, uint64_t& value) {
    if (at >= end) return false;
    value = 0;
    for (size_t i = at; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) return false;
        const uint64_t digit = c - '0';
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            value = std::numeric_limits<uint64_t>::max();
        else
            value = value * 10 + digit;
    }
    return true;
}
} // namespace

ByteRange ByteRange::Parse(const std::string& header, uint64_t size) {
    ByteRange range;
    size_t begin = header.find_first_not_of(" \t");
    if (begin == std::string::npos) return range;
    size_t end = header.find_last_not_of(" \t") + 1;
    // The unit is case-insensitive; "bytes" is the only one.
    static const char kUnit[] = "bytes=";
    if (end - begin < sizeof kUnit - 1) return range;
    for (size_t i = 0; i < sizeof kUnit - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(header[begin + i])) != kUnit[i]) return range;
    begin += sizeof kUnit - 1;
    while (begin < end && (header[begin] == ' ' || header[begin] == '\t')) ++begin;
    const size_t dash = header.find('-', begin);
    if (dash == std::string::npos || dash >= end) return range;
    if (header.find(',', begin) != std::string::npos) return range; // several ranges: the whole file

    uint64_t first = 0, last = 0;
    if (dash == begin) {
        // A suffix: the last K bytes, all of a shorter file, none of an empty one.
        uint64_t count = 0;
        if (!ReadNumber(header, dash + 1, end, count)) return range;
        if (count == 0 || size == 0) {
            range.kind = Kind::Unsatisfiable;
            return range;
        }
        first = count >= size ? 0 : size - count;
        last = size - 1;
    } else {
        if (!ReadNumber(header, begin, dash, first)) return range;
        if (dash + 1 == end)
            last = std::numeric_limits<uint64_t>::max();
        else if (!ReadNumber(header, dash + 1, end, last) || last < first)
            return range; // not a range at all: ignored
        if (first >= size) {
            range.kind = Kind::Unsatisfiable;
            return range;
        }
        if (last >= size) last = size - 1;
    }
    range.kind = Kind::Part;
    range.first = first;
    range.last = last;
    return range;
}
