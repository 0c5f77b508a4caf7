/*
 * Turns key/value text into one table per language and looks texts up in them. Loading goes line
 * by line through Trim and Unescape into tables_; Lookup lets TableFor pick a single table and
 * searches only that, so a key missing there is not sought in another language.
 */
#include "host/desktop/LocalizedStrings.h"

#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    // Dropping "\r" as well lets files with Windows line ends load the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Works left to right and consumes pairs whole, so two backslashes followed by "n" give a
// backslash and an "n", not a line break. An unknown escape keeps its backslash.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == 't') {
                out += '\t';
                ++i;
                continue;
            }
            if (n == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

bool LocalizedStrings::LoadFile(const std::string& path, const std::string& language) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), language);
}

bool LocalizedStrings::LoadText(const std::string& text, const std::string& language) {
    // Loading a language again adds to its table, and a repeated key takes the later value.
    auto& table = tables_[language];
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // Only the first "=" splits, so "a = b=c" stores "b=c" under "a".
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(trimmed.substr(0, eq));
        if (key.empty()) continue;
        // Trimming comes before unescaping, so an escaped tab or line break at either end of a
        // value survives.
        table[key] = Unescape(Trim(trimmed.substr(eq + 1)));
    }
    return true;
}

const std::map<std::string, std::string>* LocalizedStrings::TableFor(int lang) const {
    if (lang >= 0) {
        // Codes are compared as text: lang 1 matches "1" but not "01".
        std::string code = std::to_string(lang);
        for (const auto& [name, table] : tables_) {
            auto it = table.find("langCode");
            if (it != table.end() && it->second == code) return &table;
        }
    }
    auto it = tables_.find(hostLanguage_);
    if (it != tables_.end()) return &it->second;
    it = tables_.find("en");
    return it != tables_.end() ? &it->second : nullptr;
}

std::optional<std::string> LocalizedStrings::Lookup(const std::string& key, int lang) const {
    const auto* table = TableFor(lang);
    if (!table) return std::nullopt;
    auto it = table->find(key);
    if (it == table->end()) return std::nullopt;
    return it->second;
}
