#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Encodes mono samples as Ogg Vorbis at low quality, with a fixed stream serial number.
class OggVorbisWriter {
public:
    static bool Write(const std::vector<float>& samples, int rate, uint32_t serial, const std::string& path,
                      std::string* error);
};

} // namespace assetgen
