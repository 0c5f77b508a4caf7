#pragma once

#include <map>
#include <string>

#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

// A localized text file: "key = value" lines, '#' lines are comments, values keep inner spaces and
// understand \n, \t and \\ escapes.
class StringTable {
public:
    bool Parse(const RecipeLines& lines, Diagnostics& diag);
    const std::map<std::string, std::string>& Entries() const { return entries_; }
    bool Has(const std::string& key) const { return entries_.count(key) != 0; }
    std::string Get(const std::string& key) const;

private:
    std::map<std::string, std::string> entries_;
};

} // namespace assetgen
