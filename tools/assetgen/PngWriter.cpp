/*
 * Saves a canvas as an 8-bit RGBA PNG through libpng. The file is opened first, then the libpng
 * structs are made, and the rows are handed over as pointers into the canvas without a copy. Each
 * failure sets the error text and returns false.
 */
#include "tools/assetgen/PngWriter.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace assetgen {

namespace {

// Closes the file on every way out of Write, including the return after a libpng error.
struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

} // namespace

bool PngWriter::Write(const Canvas& canvas, const std::string& path, std::string* error) {
    FileCloser file{std::fopen(path.c_str(), "wb")};
    if (!file.f) {
        *error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng could not start";
        return false;
    }
    // Built before setjmp, because a longjmp must not skip the destructor of an object made after
    // it.
    std::vector<png_bytep> rows(static_cast<size_t>(canvas.Height()));
    for (int y = 0; y < canvas.Height(); ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(canvas.Pixels().data() + static_cast<size_t>(y) * canvas.Width() * 4);
    // libpng reports errors by jumping back here, where setjmp then returns nonzero. Every libpng
    // call that writes must therefore come after this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()),
                 static_cast<png_uint_32>(canvas.Height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace assetgen
