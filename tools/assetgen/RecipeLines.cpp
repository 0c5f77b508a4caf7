/*
 * Splits recipe text into numbered lines and each line into tokens, and holds the strict number
 * parsers that recipe readers use on those tokens. Load reads a whole file and passes it to
 * LoadText, which replaces any earlier content. Blank and comment lines stay in the list with no
 * tokens, so readers have to skip them.
 */
#include "tools/assetgen/RecipeLines.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assetgen {

bool RecipeLines::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    LoadText(path, buffer.str());
    return true;
}

void RecipeLines::LoadText(const std::string& name, const std::string& text) {
    name_ = name;
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The file is read in binary mode, so the carriage return of a Windows line end is still
        // there and has to go.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        RecipeLine line;
        line.number = number;
        line.raw = raw;
        bool unterminated = false;
        line.tokens = Tokenize(raw, &unterminated);
        line.unterminatedQuote = unterminated;
        lines_.push_back(std::move(line));
    }
}

// Turns the line: a "b c"#d into two tokens, a and the marked b c. A '#' inside quotes is ordinary
// text.
std::vector<std::string> RecipeLines::Tokenize(const std::string& text, bool* unterminated) {
    std::vector<std::string> tokens;
    *unterminated = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string token;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i++];
                // A backslash takes the next character as it is, so \n gives a plain n. At the
                // very end of the line it stands for itself.
                if (d == '\\' && i < text.size()) {
                    token += text[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    token += d;
                }
            }
            if (!closed) *unterminated = true;
            // A quoted token is marked so that "end" in quotes is never a keyword.
            tokens.push_back("\x01" + token);
        } else {
            // A quote inside a bare word does not start a quoted token: ab"c stays one token.
            size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '#') ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

std::string RecipeLines::Trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// Leaves *out alone on failure. "12px" is refused because parsing stops at the p, and a quoted
// number because of its marker byte.
bool ParseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // errno catches values too large for long, and the limit of one million makes the cast to int
    // fit.
    if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
    *out = static_cast<int>(v);
    return true;
}

// Works as ParseInt does but without its limit on size; errno catches a value out of range for
// double.
bool ParseDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

} // namespace assetgen
