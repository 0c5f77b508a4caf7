#pragma once
// PNG files in and out. Reading decodes the game's own layouts with libdeflate (PngQuickDecoder) and any
// other with libpng, so the desktop loads neither SDL_image nor the dozen image libraries behind it;
// writing goes through SDL_image, opened at the first screenshot, so screenshots keep their exact bytes.
#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The largest side we accept; bigger pictures are corrupt files or mistakes.
constexpr int kMaxPictureSide = 8192;

// Reads a PNG (or a bitmap, through SDL) into RGBA bytes (R, G, B, A in memory, top row first).
// Palette, grey and 16-bit pictures are widened to 8-bit RGBA; a picture without alpha is opaque. False,
// with a line in error, when the file is unreadable, of another kind, corrupt or larger than
// kMaxPictureSide on a side.
bool ReadPictureRgba(const std::string& path, std::vector<uint8_t>& out, int& wide, int& high,
                     std::string& error);

enum class PictureKind { Png, Other, Unreadable };
// The size of a PNG from its header alone, without decoding: Png with the size; Other when the file is
// not a PNG; Unreadable, with a line in error, when it cannot be opened or its header is unusable.
PictureKind ReadPngSize(const std::string& path, int& wide, int& high, std::string& error);

// Writes the surface as a PNG file. False, with a line in error, when it cannot.
bool WritePicturePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace eng
