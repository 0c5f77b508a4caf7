// The game's own PNG reader against SDL_image's decoding (what the game used before), layout by
// layout, and the files it must refuse.
#include "RenderTestSupport.h"
#include "engine/render/PngFile.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>

namespace {

using render_test::ScratchDir;

struct Layout {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparentEntry; // a tRNS chunk: one palette entry, or one grey or RGB value, transparent
    bool interlaced;
};

// Writes a w x h picture of LAYOUT whose samples are a pattern of x and y, with libpng.
bool WriteLayout(const std::string& path, const Layout& layout, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    const int entries = palette ? (1 << layout.bitDepth) : 0;
    std::vector<png_color> colours(size_t(std::max(entries, 1)));
    for (int i = 0; i < entries; ++i)
        colours[size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5 + 3)};
    if (palette) png_set_PLTE(png, info, colours.data(), entries);
    png_byte alphas[4] = {0, 128, 255, 64};
    png_color_16 key{};
    key.red = key.green = key.blue = 1;
    key.gray = 7; // the sample of x = 1, y = 0
    if (layout.transparentEntry) {
        if (palette)
            png_set_tRNS(png, info, alphas, std::min(entries, 4), nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (layout.interlaced) png_set_interlace_handling(png);
    int channels = 1;
    if (layout.colourType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    if (layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    const int maxSample = (1 << layout.bitDepth) - 1;
    const size_t rowBytes = (size_t(w) * size_t(channels) * size_t(layout.bitDepth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int sample = (x * 7 + y * 13 + c * 29) % (maxSample + 1);
                const size_t bit = (size_t(x) * size_t(channels) + size_t(c)) * size_t(layout.bitDepth);
                png_byte* row = rows[size_t(y)].data();
                if (layout.bitDepth == 16) {
                    const int wide = sample * 257 + x;
                    row[bit / 8] = png_byte(wide >> 8);
                    row[bit / 8 + 1] = png_byte(wide & 0xff);
                } else if (layout.bitDepth == 8) {
                    row[bit / 8] = png_byte(sample);
                } else {
                    row[bit / 8] |= png_byte(sample << (8 - layout.bitDepth - int(bit % 8)));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

TEST(PictureReading, EveryLayoutDecodesToTheSameRgbaAsSdlImage) {
    const Layout layouts[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8 with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette8 with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, false},
        {"palette4 with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
    };
    ScratchDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string path = dir.file("picture.png");
        ASSERT_TRUE(WriteLayout(path, layout, 13, 7));
        int sdlW = 0, sdlH = 0;
        const std::vector<uint8_t> expected = render_test::ReadWithSdlImage(path, sdlW, sdlH);
        ASSERT_FALSE(expected.empty());
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(eng::ReadPictureRgba(path, pixels, w, h, error)) << error;
        EXPECT_EQ(w, sdlW);
        EXPECT_EQ(h, sdlH);
        EXPECT_EQ(pixels, expected);
    }
}

// SDL_image makes a palette of a grey picture with a transparent value, in colours of its own: the
// grey stays grey here, and only the named value turns transparent.
TEST(PictureReading, AGreyPictureWithATransparentValueStaysGrey) {
    ScratchDir dir;
    const std::string path = dir.file("grey.png");
    ASSERT_TRUE(
        WriteLayout(path, {"grey8 with a transparent value", PNG_COLOR_TYPE_GRAY, 8, true, false}, 13, 7));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(eng::ReadPictureRgba(path, pixels, w, h, error)) << error;
    EXPECT_EQ(render_test::PixelAt(pixels, w, 0, 0), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(render_test::PixelAt(pixels, w, 1, 0), (eng::Color4B{7, 7, 7, 0}));
    EXPECT_EQ(render_test::PixelAt(pixels, w, 2, 0), (eng::Color4B{14, 14, 14, 255}));
}

TEST(PictureReading, ABitmapIsReadToo) {
    ScratchDir dir;
    const std::string path = dir.file("picture.bmp");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* px = p + y * s->pitch + x * 4;
            px[0] = uint8_t(x * 80), px[1] = uint8_t(y * 200), px[2] = 33, px[3] = 255;
        }
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(eng::ReadPictureRgba(path, pixels, w, h, error)) << error;
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    EXPECT_EQ(render_test::PixelAt(pixels, w, 2, 1), (eng::Color4B{160, 200, 33, 255}));
}

TEST(PictureReading, RefusesWhatIsNotAUsablePng) {
    ScratchDir dir;
    const std::string good = dir.file("good.png");
    ASSERT_TRUE(WriteLayout(good, {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}, 40, 30));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string huge = dir.file("huge.png");
    ASSERT_TRUE(
        WriteLayout(huge, {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false}, eng::kMaxPictureSide + 1, 1));
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x5a); // a chunk's CRC no longer holds
    const struct {
        const char* name;
        std::string content; // written unless empty
        std::string path;
    } cases[] = {
        {"missing", "", dir.file("missing.png")},
        {"empty", "", dir.file("empty.png")},
        {"neither a PNG nor a bitmap", "GIF89a not a png at all", dir.file("text.png")},
        {"a bitmap cut short", "BM\x10\0\0\0", dir.file("cut.bmp")},
        {"cut after the header", bytes.substr(0, 40), dir.file("cut.png")},
        {"cut in the picture data", bytes.substr(0, bytes.size() - 20), dir.file("short.png")},
        {"a damaged chunk", flipped, dir.file("flipped.png")},
        {"wider than the largest side", "", huge},
    };
    { std::ofstream(dir.file("empty.png")); }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.content.empty()) std::ofstream(c.path, std::ios::binary) << c.content;
        std::vector<uint8_t> pixels;
        int w = -1, h = -1;
        std::string error;
        EXPECT_FALSE(eng::ReadPictureRgba(c.path, pixels, w, h, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
