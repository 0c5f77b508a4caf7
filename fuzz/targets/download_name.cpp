// The check on names from downloaded lists that become file names: nothing it passes can leave the
// download directory.
#include "protocol/DownloadNames.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (!ads::IsSafeFileName(name)) return 0;
    if (name.empty() || name == "." || name.find("..") != std::string::npos) std::abort();
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) std::abort();
    }
    return 0;
}
