/*
 * Finds the asset folder from the program's own location, unless the caller names one. An empty
 * string means none was found.
 */
#include "front/AssetLocation.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace front {

namespace {
// Every asset build writes this list; a folder without it is not an asset folder.
constexpr const char* kMarkerFile = "atlas_rects.txt";
} // namespace

std::string AssetDirectoryFor(const std::string& exePath) {
    const fs::path binDir = fs::path(exePath).parent_path();
    // The installed layout is tried first: /usr/bin/marrowgate gives /usr/share/marrowgate/assets.
    for (const fs::path& candidate :
         {binDir / ".." / "share" / "marrowgate" / "assets", binDir / ".." / "assets"}) {
        // With an error code, a folder that cannot be examined counts as a miss instead of
        // throwing.
        std::error_code ec;
        if (fs::is_regular_file(candidate / kMarkerFile, ec)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string DefaultAssetDirectory() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return AssetDirectoryFor(self.string());
}

std::string ChooseAssetDirectory(const std::string& option) {
    // A named folder is returned unchecked, without looking for the marker file.
    if (!option.empty()) return option;
    std::string dir = DefaultAssetDirectory();
    if (dir.empty())
        std::fprintf(stderr, "marrowgate: no game assets beside the program (share/marrowgate/assets); "
                             "name them with --assets DIR\n");
    return dir;
}

} // namespace front
