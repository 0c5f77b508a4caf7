/*
 * Turns one finished request into one log line on standard error. Write takes the wall-clock time
 * and hands it to Format, which picks the JSON or the text layout and, within either, the HTTP
 * fields or the event summary. The helpers before it make the time stamp, the escaped fields and
 * the duration.
 */
#include "server/AccessLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
// UTC with milliseconds: 1700000000123 gives 2023-11-14T22:13:20.123Z. The fraction is appended at
// the length strftime returned.
std::string Stamp(int64_t unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(unixMillis % 1000));
    return text;
}

// A field of a text line: no spaces or control bytes, so that the line splits on spaces.
std::string Plain(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so that an escape made here cannot be confused with the
        // same four characters in the input.
        if (c <= 0x20 || c == 0x7f || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // An empty field would shift those after it when the line is split, so a dash stands in its
    // place.
    return out.empty() ? "-" : out;
}

std::string Millis(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}
} // namespace

std::string AccessLog::JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                // Bytes outside ASCII are shown by value: a log line stays valid UTF-8 whatever came in.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string AccessLog::Format(const AccessEntry& e, int64_t unixMillis) const {
    // An empty summary is what marks an HTTP entry; kind is only printed. A game or WebSocket
    // entry must therefore set a summary.
    const bool http = e.summary.empty();
    if (format_ == LogFormat::Json) {
        std::string line = "{\"time\":" + JsonString(Stamp(unixMillis)) + ",\"kind\":" + JsonString(e.kind) +
                           ",\"client\":" + JsonString(e.client);
        if (http)
            line += ",\"method\":" + JsonString(e.method) + ",\"path\":" + JsonString(e.path) +
                    ",\"status\":" + std::to_string(e.status) + ",\"bytes\":" + std::to_string(e.bytes);
        else
            line += ",\"event\":" + JsonString(e.summary);
        // The duration goes in unquoted, as a JSON number.
        return line + ",\"duration_ms\":" + Millis(e.durationMs) + "}";
    }
    std::string line = Stamp(unixMillis) + " " + Plain(e.client) + " ";
    if (http)
        return line + e.kind + " " + Plain(e.method) + " " + Plain(e.path) + " " + std::to_string(e.status) +
               " " + std::to_string(e.bytes) + " " + Millis(e.durationMs) + "ms";
    return line + e.summary;
}

void AccessLog::Write(const AccessEntry& entry) const {
    if (quiet_) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The newline is joined on first, so that the whole line goes out in one fwrite.
    const std::string line =
        Format(entry, std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
