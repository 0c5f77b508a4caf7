#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One line of a recipe file: its raw text (for sprite rows) and its tokens, where '#' starts a
// comment and double quotes group a token (with \" and \\ escapes).
struct RecipeLine {
    int number = 0;
    std::string raw;
    std::vector<std::string> tokens;
    bool unterminatedQuote = false;
};

// Quoted tokens carry a leading marker byte so that a quoted word is never taken for a keyword.
inline bool IsQuoted(const std::string& token) {
    return !token.empty() && token[0] == '\x01';
}
inline std::string Unquoted(const std::string& token) {
    return IsQuoted(token) ? token.substr(1) : token;
}

class RecipeLines {
public:
    // Reads the file; false when it cannot be opened.
    bool Load(const std::string& path);
    void LoadText(const std::string& name, const std::string& text);

    const std::string& Name() const { return name_; }
    const std::vector<RecipeLine>& Lines() const { return lines_; }

    static std::vector<std::string> Tokenize(const std::string& text, bool* unterminated);
    static std::string Trim(const std::string& text);

private:
    std::string name_;
    std::vector<RecipeLine> lines_;
};

// Number parsing that refuses trailing junk.
bool ParseInt(const std::string& text, int* out);
bool ParseDouble(const std::string& text, double* out);

} // namespace assetgen
