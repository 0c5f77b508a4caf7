#pragma once
// One line per request the load client made, written when its outcome is known, read back by the
// checker: "<start ms> <end ms> <worker> <server> <kind> <outcome> <fields...>" (wall-clock ms).
// kind and fields: make <accountID|-> <friendID|->; avatar <accountID> <nickname> <type>;
// score <accountID> <score> <firstTime> <coins>. outcome: ok (the server said done), failed (it
// said not done: reset, refused, closed unanswered), unknown (no word before the client's deadline).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace netfaults {

struct LogLine {
    int64_t startMs = 0, endMs = 0;
    int worker = 0;
    std::string server, kind, outcome;
    std::vector<std::string> fields;
};

inline std::string FormatLine(const LogLine& l) {
    std::ostringstream out;
    out << l.startMs << ' ' << l.endMs << ' ' << l.worker << ' ' << l.server << ' ' << l.kind << ' '
        << l.outcome;
    for (const std::string& f : l.fields) out << ' ' << f;
    return out.str();
}

inline bool ParseLine(const std::string& text, LogLine& l) {
    std::istringstream in(text);
    if (!(in >> l.startMs >> l.endMs >> l.worker >> l.server >> l.kind >> l.outcome)) return false;
    l.fields.clear();
    for (std::string f; in >> f;) l.fields.push_back(f);
    const size_t want = l.kind == "make" ? 2 : l.kind == "avatar" ? 3 : l.kind == "score" ? 4 : 99;
    return l.fields.size() == want;
}

} // namespace netfaults
