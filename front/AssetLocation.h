#pragma once
// Where the program's generated assets are: beside the binary, so an installed game and one run
// from its build folder both find theirs without a path compiled in.
#include <string>

namespace front {

// The asset folder for a program at exePath: PREFIX/share/marrowgate/assets for PREFIX/bin/marrowgate
// (installed), else BUILD/assets for BUILD/desktop/marrowgate (build tree). Empty when neither holds
// the atlas list that every asset build writes.
std::string AssetDirectoryFor(const std::string& exePath);

// The same for the running program (/proc/self/exe).
std::string DefaultAssetDirectory();

// The folder named by --assets, else the one beside the program; empty after telling the player on
// standard error that there is none.
std::string ChooseAssetDirectory(const std::string& option);

} // namespace front
