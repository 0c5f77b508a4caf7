/*
 * Splits each line into a key and a value and stores them in a sorted map that Get reads. Parse
 * reports a bad line and carries on, so one run can show several mistakes. Entries from good lines
 * stay in the map even when it returns false.
 */
#include "tools/assetgen/StringTable.h"

namespace assetgen {

bool StringTable::Parse(const RecipeLines& lines, Diagnostics& diag) {
    bool ok = true;
    for (const auto& line : lines.Lines()) {
        std::string text = RecipeLines::Trim(line.raw);
        if (text.empty() || text[0] == '#') continue;
        // Only the first '=' splits, so "a = b = c" gives key "a" and value "b = c".
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            diag.Error(lines.Name(), line.number, "expected 'key = value'");
            ok = false;
            continue;
        }
        std::string key = RecipeLines::Trim(text.substr(0, eq));
        std::string raw = RecipeLines::Trim(text.substr(eq + 1));
        if (key.empty() || key.find_first_of(" \t") != std::string::npos) {
            diag.Error(lines.Name(), line.number, "a key is one word");
            ok = false;
            continue;
        }
        std::string value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Any other escaped character stands for itself, and a lone backslash at the end is
            // kept.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char e = raw[++i];
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                value += raw[i];
            }
        }
        // emplace never overwrites, so the first value of a repeated key wins.
        if (!entries_.emplace(key, value).second) {
            diag.Error(lines.Name(), line.number, "key '" + key + "' appears twice");
            ok = false;
        }
    }
    return ok;
}

std::string StringTable::Get(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? std::string() : it->second;
}

} // namespace assetgen
