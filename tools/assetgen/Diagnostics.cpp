/*
 * Formats each problem with its place and joins them in the order they were reported.
 */
#include "tools/assetgen/Diagnostics.h"

namespace assetgen {

std::string Diagnostic::ToString() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

void Diagnostics::Error(const std::string& file, int line, const std::string& message) {
    items_.push_back({file, line, message});
}

std::string Diagnostics::Joined() const {
    std::string out;
    for (const auto& d : items_) out += d.ToString() + "\n";
    return out;
}

} // namespace assetgen
