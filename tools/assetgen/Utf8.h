#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Code points of a UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);
// The UTF-8 bytes of one code point.
std::string EncodeUtf8(uint32_t cp);

} // namespace assetgen
