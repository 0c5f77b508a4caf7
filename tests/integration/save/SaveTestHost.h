#pragma once
// The desktop host the save tests run under: the game's texts, and its folders below root.
#include "host/desktop/DesktopHost.h"
#include <string>

inline DesktopHostOptions SaveTestHostOptions(const std::string& root, const char* language = "en") {
    DesktopHostOptions options;
    options.language = language;
    options.stringsDir = MG_SOURCE_DIR "/assets/strings";
    options.cachesDir = root + "/cache";
    options.dataDir = root + "/data";
    options.recordOnly = true;
    return options;
}
