// The page has no libpng: SDL_image, linked in, decodes and writes with the decoders it carries.
#include "engine/render/PngFile.h"

#include <SDL_image.h>
#include <cstring>

namespace eng {

bool ReadPictureRgba(const std::string& path, std::vector<uint8_t>& out, int& wide, int& high,
                     std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    // RGBA32 is the byte order R, G, B, A on every machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxPictureSide || rgba->h > kMaxPictureSide) {
        error = "an unusable size " + std::to_string(rgba->w) + "x" + std::to_string(rgba->h);
        SDL_FreeSurface(rgba);
        return false;
    }
    wide = rgba->w;
    high = rgba->h;
    out.resize(size_t(wide) * size_t(high) * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < high; ++row) {
        std::memcpy(out.data() + size_t(row) * size_t(wide) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch),
                    size_t(wide) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool WritePicturePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (IMG_SavePNG(surface, path.c_str()) == 0) return true;
    error = IMG_GetError();
    return false;
}

} // namespace eng
