#pragma once

#include <string>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

// Writes an RGBA PNG with no time or text chunks, so the same pixels give the same bytes.
class PngWriter {
public:
    static bool Write(const Canvas& canvas, const std::string& path, std::string* error);
};

} // namespace assetgen
