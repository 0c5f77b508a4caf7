/*
 * Keeps two flags as lines of a name and a number; loading skips malformed lines and unknown
 * names, so a flag without a valid line keeps its value.
 */
#include "desktop/WindowPrefs.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace desktop {

void WindowPrefs::load() {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        int value = 0;
        if (!(words >> key >> value)) continue;
        if (key == "fullscreen") fullscreen = value != 0;
        if (key == "helpHintSeen") helpHintSeen = value != 0;
    }
}

bool WindowPrefs::save() const {
    // Written beside the real file and renamed over it, so a failed write leaves the old one
    // whole.
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "fullscreen " << (fullscreen ? 1 : 0) << "\n";
        out << "helpHintSeen " << (helpHintSeen ? 1 : 0) << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path_.c_str()) == 0;
}

} // namespace desktop
