// The quick PNG decoder on untrusted files (app icons come from the server's downloads): any bytes give
// Decoded with a picture of the size it says, NotHandled, or Broken with a reason, never a crash.
#include "engine/render/PngQuickDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    std::vector<uint8_t> out;
    int wide = 0, high = 0;
    std::string error;
    // A small limit keeps each run quick; the decoder's checks do not depend on it.
    const eng::QuickDecode result = eng::DecodePngQuickly(file, 256, out, wide, high, error);
    if (result == eng::QuickDecode::Decoded && out.size() != size_t(wide) * size_t(high) * 4) std::abort();
    if (result == eng::QuickDecode::Broken && error.empty()) std::abort();
    return 0;
}
