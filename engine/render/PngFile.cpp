/*
 * Turns picture files into tightly packed RGBA bytes and saves surfaces as PNG. ReadPictureRgba()
 * loads the whole file, then chooses by its first bytes: bitmaps go to SDL, PNGs to the quick
 * decoder and, if that declines the layout, to libpng. Failures come back as false with a line in
 * the caller's error string, which libpng's error callback fills as well. Writing takes a separate
 * path through a library loaded at run time.
 */
#include "engine/render/PngFile.h"
#include "engine/render/PngQuickDecoder.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <png.h>

namespace eng {

namespace {

// Lets unique_ptr close the file on every return path; it is not called for a null pointer.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void onPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "libpng error";
    // libpng requires that an error handler does not return. The jump lands at the setjmp in
    // decodeWithLibpng(), which cleans up.
    png_longjmp(png, 1);
}

// Warnings are dropped; decoding carries on after them.
void onPngWarning(png_structp, png_const_charp) {}

// Feeds libpng from the file's bytes in memory.
struct MemoryReader {
    // Borrowed, not owned: the vector must outlive the read and keep its size.
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // at never passes the size, so the subtraction cannot wrap. png_error() does not return, so
    // the copy below runs only when enough bytes remain.
    if (reader->bytes->size() - reader->at < length) png_error(png, "the file is cut short");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

// Every other layout, through libpng; kept free of C++ objects with destructors between setjmp and the
// reads, since libpng reports errors by longjmp back here.
bool decodeWithLibpng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, int& wide, int& high,
                      std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Declared ahead of setjmp, so the jump back does not skip its construction and it is
    // destroyed normally on return.
    std::vector<png_bytep> rows;
    MemoryReader reader{&bytes, 0};
    // setjmp gives 0 at first and non-zero when an error jumps back, so this branch serves both a
    // failed allocation and any later libpng error.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (error.empty()) error = "out of memory";
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checked before the output is allocated, which bounds it at 8192 x 8192 x 4 = 268435456
    // bytes.
    if (w == 0 || h == 0 || w > png_uint_32(kMaxPictureSide) || h > png_uint_32(kMaxPictureSide)) {
        error = "an unusable size " + std::to_string(w) + "x" + std::to_string(h);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Every layout to 8-bit R, G, B, A; no gamma correction, as the pictures are drawn as stored.
    const int colour = png_get_color_type(png, info);
    // Palette becomes RGB, grey below 8 bits becomes 8-bit, and a transparency chunk becomes an
    // alpha channel.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the picture has no alpha channel by now.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transformations requested above, so they must all come before it; the row size
    // is asked for after it.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        error = "a layout that does not widen to RGBA";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out.resize(size_t(w) * size_t(h) * 4);
    rows.resize(h);
    // Rows point straight into out, without gaps: at 100 pixels wide, row 2 starts at byte 800.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + size_t(y) * size_t(w) * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so an error after the pixels also rejects the picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    wide = int(w);
    high = int(h);
    return true;
}

// A bitmap (tools and tests write them) through SDL's own reader.
bool readBitmap(const std::string& path, std::vector<uint8_t>& out, int& wide, int& high,
                std::string& error) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    // The original is no longer needed, whether or not the conversion worked.
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        if (error.empty()) error = "an unreadable bitmap";
        return false;
    }
    const bool usable =
        rgba->w > 0 && rgba->h > 0 && rgba->w <= kMaxPictureSide && rgba->h <= kMaxPictureSide;
    if (usable) {
        wide = rgba->w;
        high = rgba->h;
        out.resize(size_t(wide) * size_t(high) * 4);
        SDL_LockSurface(rgba);
        // Copied row by row because a surface row may be padded: pitch can exceed wide * 4, while
        // out has no padding.
        for (int row = 0; row < high; ++row)
            std::memcpy(out.data() + size_t(row) * size_t(wide) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch),
                        size_t(wide) * 4);
        SDL_UnlockSurface(rgba);
    } else {
        error = "an unusable size " + std::to_string(rgba->w) + "x" + std::to_string(rgba->h);
    }
    SDL_FreeSurface(rgba);
    return usable;
}

// SDL_image's writer, opened at the first screenshot and never closed.
struct PngWriter {
    // decltype only borrows the function's type from the header; the address comes from dlsym().
    decltype(&IMG_SavePNG) save = nullptr;
};

const PngWriter* pngWriter(std::string& error) {
    // The lambda runs once per process and its result is kept, a failure included. Later calls
    // after a failure find error empty and get the general message below.
    static const PngWriter* writer = [&error]() -> const PngWriter* {
        void* handle = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = std::string("cannot load SDL_image: ") + dlerror();
            return nullptr;
        }
        auto* w = new PngWriter;
        w->save = reinterpret_cast<decltype(&IMG_SavePNG)>(dlsym(handle, "IMG_SavePNG"));
        if (!w->save) {
            error = "SDL_image has no IMG_SavePNG";
            delete w;
            return nullptr;
        }
        return w;
    }();
    if (!writer && error.empty()) error = "SDL_image could not be loaded";
    return writer;
}

} // namespace

bool ReadPictureRgba(const std::string& path, std::vector<uint8_t>& out, int& wide, int& high,
                     std::string& error) {
    std::vector<uint8_t> bytes;
    {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            error = "cannot open the file";
            return false;
        }
        uint8_t chunk[16384];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + got);
        if (std::ferror(file.get())) {
            error = "cannot read the file";
            return false;
        }
    }
    // SDL opens the bitmap again by its path; the bytes read here serve only to recognise it.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return readBitmap(path, out, wide, high, error);
    // The length is tested first, since the signature check reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "neither a PNG file nor a bitmap";
        return false;
    }
    // Emptied because decodeWithLibpng() takes an empty string to mean that libpng left no
    // message.
    error.clear();
    switch (DecodePngQuickly(bytes, kMaxPictureSide, out, wide, high, error)) {
    case QuickDecode::Decoded:
        return true;
    // Final: a file found broken is not tried again with libpng.
    case QuickDecode::Broken:
        return false;
    case QuickDecode::NotHandled:
        break;
    }
    return decodeWithLibpng(bytes, out, wide, high, error);
}

bool WritePicturePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    // Without this, an old message would keep pngWriter() from setting its own after an earlier
    // failed load.
    error.clear();
    const PngWriter* writer = pngWriter(error);
    if (!writer) return false;
    if (writer->save(surface, path.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace eng
