/*
 * Finds a PNG's dimensions from its first 24 bytes and sorts the file into PNG, other or
 * unreadable. The size is written to the caller only on success.
 */
#include "engine/render/PngFile.h"

#include <cstdio>
#include <cstring>

namespace eng {

PictureKind ReadPngSize(const std::string& path, int& wide, int& high, std::string& error) {
    // The signature, then the header chunk: length 13, "IHDR", width and height big-endian.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature 8, chunk length 4, "IHDR" 4, width 4 and height 4 bytes.
    unsigned char head[24];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open the file";
        return PictureKind::Unreadable;
    }
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got < sizeof kSignature || std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return PictureKind::Other;
    // Bytes 00 00 01 02 give 258.
    const auto be32 = [&head](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
               uint32_t(head[at + 3]);
    };
    // The signature already matched, so a short or odd header is an error here, not another kind
    // of file.
    if (got != sizeof head || be32(8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        error = "a PNG without its header";
        return PictureKind::Unreadable;
    }
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) {
        error = "an unusable size " + std::to_string(w) + "x" + std::to_string(h);
        return PictureKind::Unreadable;
    }
    wide = int(w);
    high = int(h);
    return PictureKind::Png;
}

} // namespace eng
