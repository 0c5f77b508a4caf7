#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One problem found in a recipe, located at its file and line.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    std::string ToString() const;
};

// Collects problems; a step that adds any makes the whole run fail.
class Diagnostics {
public:
    void Error(const std::string& file, int line, const std::string& message);
    bool HasErrors() const { return !items_.empty(); }
    const std::vector<Diagnostic>& Items() const { return items_; }
    std::string Joined() const;

private:
    std::vector<Diagnostic> items_;
};

} // namespace assetgen
