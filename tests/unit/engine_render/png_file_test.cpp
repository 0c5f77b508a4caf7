// The game's own PNG reader against SDL_image's decoding (what the game used before), layout by
// layout, and the files it must refuse.
#include "RenderTestSupport.h"
#include "engine/render/PngFile.h"
#include "engine/render/PngQuickDecoder.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace {

using render_test::ScratchDir;

// Generates PNG files with libpng, reads them back through eng::ReadPictureRgba and checks the
// pixels or the refusal. A Layout describes one kind of file and WriteLayout turns it into bytes
// on disk with a fixed sample pattern, so expected pixels can be worked out by hand. Intact files
// are also passed straight to eng::DecodePngQuickly to pin down which layouts it takes. Damaged
// ones start as good files, read back with Contents and then cut, flipped or patched. The files
// live in a ScratchDir local to each test, so tests share no state.
struct Layout {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparentEntry; // a tRNS chunk: one palette entry, or one grey or RGB value, transparent
    bool interlaced;
    int filters = PNG_ALL_FILTERS; // the row filters the writer may choose from
    bool manyDataChunks = false;   // the picture data split over many small chunks
};

// Writes a w x h picture of LAYOUT whose samples are a pattern of x and y, with libpng.
bool WriteLayout(const std::string& path, const Layout& layout, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call jumps back here with a non-zero result, so the writer and
    // the file are released in one place and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_filter(png, 0, layout.filters);
    // The output buffer's size bounds each IDAT chunk, so 16 spreads the compressed stream over
    // many chunks that a reader has to join. It has to be set before any picture data is written.
    if (layout.manyDataChunks) png_set_compression_buffer_size(png, 16);
    // The header settings go in before the palette, because libpng checks the palette's length
    // against the colour type and bit depth.
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    // One colour for each value the bit depth can hold, 4 for 2 bits and 256 for 8, so no sample
    // of the pattern points past the palette.
    const int entries = palette ? (1 << layout.bitDepth) : 0;
    std::vector<png_color> colours(size_t(std::max(entries, 1)));
    // The casts wrap modulo 256, which keeps large indices in range: entry 1 is {37, 244, 8}, and
    // the green of entry 24 is 255 - 264 = -9, stored as 247.
    for (int i = 0; i < entries; ++i)
        colours[size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5 + 3)};
    if (palette) png_set_PLTE(png, info, colours.data(), entries);
    // Alphas of the first palette entries, clear, half, opaque and quarter; by the PNG format,
    // entries past the end of the tRNS chunk are opaque.
    png_byte alphas[4] = {0, 128, 255, 64};
    png_color_16 key{};
    key.red = key.green = key.blue = 1;
    key.gray = 7; // the sample of x = 1, y = 0
    // Has to come before png_write_info, which writes out the chunks set so far. A palette takes a
    // list of alphas, the other colour types a single key value.
    if (layout.transparentEntry) {
        if (palette)
            png_set_tRNS(png, info, alphas, std::min(entries, 4), nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (layout.interlaced) png_set_interlace_handling(png);
    // Grey and palette pictures keep the single channel.
    int channels = 1;
    if (layout.colourType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    if (layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    const int maxSample = (1 << layout.bitDepth) - 1;
    // Rounded up to whole bytes: 13 pixels of 1 bit need (13 + 7) / 8 = 2 bytes. The rows start at
    // zero because the packed samples below are ORed in.
    const size_t rowBytes = (size_t(w) * size_t(channels) * size_t(layout.bitDepth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int sample = (x * 7 + y * 13 + c * 29) % (maxSample + 1);
                const size_t bit = (size_t(x) * size_t(channels) + size_t(c)) * size_t(layout.bitDepth);
                png_byte* row = rows[size_t(y)].data();
                if (layout.bitDepth == 16) {
                    // Adding x makes the low byte differ from the high one, so a reader that keeps
                    // the wrong half is caught: x = 1, y = 0 gives 7 * 257 + 1 = 0x0708. For the
                    // 13 x 7 pictures the largest value is 249 * 257 + 12 = 64005, which fits 16
                    // bits.
                    const int wide = sample * 257 + x;
                    // PNG stores 16-bit samples with the high byte first.
                    row[bit / 8] = png_byte(wide >> 8);
                    row[bit / 8 + 1] = png_byte(wide & 0xff);
                } else if (layout.bitDepth == 8) {
                    row[bit / 8] = png_byte(sample);
                } else {
                    // The leftmost pixel sits in the highest bits of a byte. At 2 bits, x = 1
                    // starts at bit 2, so its sample 7 % 4 = 3 is shifted by 8 - 2 - 2 = 4 and
                    // lands as 0x30.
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
    // Closing flushes what is still buffered, so a failed last write also counts as a failure.
    return std::fclose(file) == 0;
}

// The file's bytes.
std::string Contents(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureReading, EveryLayoutDecodesToTheSameRgbaAsSdlImage) {
    const Layout layouts[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba8 unfiltered", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_FILTER_NONE},
        {"rgba8 left", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_FILTER_SUB},
        {"rgba8 up", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_FILTER_UP},
        {"rgba8 average", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_FILTER_AVG},
        {"rgba8 Paeth", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_FILTER_PAETH},
        {"rgba8 in many data chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, PNG_ALL_FILTERS, true},
        {"rgb8 average", PNG_COLOR_TYPE_RGB, 8, false, false, PNG_FILTER_AVG},
        {"rgb8 Paeth", PNG_COLOR_TYPE_RGB, 8, false, false, PNG_FILTER_PAETH},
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
        // 13 x 7 leaves a partly used last byte in the packed rows and is large enough for all
        // seven interlace passes to hold pixels.
        ASSERT_TRUE(WriteLayout(path, layout, 13, 7));
        int sdlW = 0, sdlH = 0;
        const std::vector<uint8_t> expected = render_test::ReadWithSdlImage(path, sdlW, sdlH);
        // Without a reference picture the comparison below would prove nothing.
        ASSERT_FALSE(expected.empty());
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(eng::ReadPictureRgba(path, pixels, w, h, error)) << error;
        EXPECT_EQ(w, sdlW);
        EXPECT_EQ(h, sdlH);
        EXPECT_EQ(pixels, expected);

        // The game's own layouts take the one-pass decoder; the others are left to libpng.
        const bool own =
            layout.bitDepth == 8 && !layout.interlaced && !layout.transparentEntry &&
            (layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA || layout.colourType == PNG_COLOR_TYPE_RGB);
        const std::string bytes = Contents(path);
        std::vector<uint8_t> quick;
        // Called directly, since ReadPictureRgba returns the same kind of result whichever decoder
        // did the work.
        const eng::QuickDecode outcome = eng::DecodePngQuickly(
            std::vector<uint8_t>(bytes.begin(), bytes.end()), eng::kMaxPictureSide, quick, w, h, error);
        // A layout outside the quick decoder's set must be turned down as NotHandled, not decoded
        // or reported as some other outcome.
        EXPECT_EQ(outcome, own ? eng::QuickDecode::Decoded : eng::QuickDecode::NotHandled);
        if (own) {
            EXPECT_EQ(quick, expected);
        }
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
    // The top row's samples are 0, 7 and 14, and the key is 7. The matching pixel loses its alpha
    // but keeps its grey value in the colour channels.
    EXPECT_EQ(render_test::PixelAt(pixels, w, 0, 0), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(render_test::PixelAt(pixels, w, 1, 0), (eng::Color4B{7, 7, 7, 0}));
    EXPECT_EQ(render_test::PixelAt(pixels, w, 2, 0), (eng::Color4B{14, 14, 14, 255}));
}

TEST(PictureReading, ABitmapIsReadToo) {
    ScratchDir dir;
    const std::string path = dir.file("picture.bmp");
    // RGBA32 names a byte order, so px[0] is red on little- and big-endian machines alike.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows are stepped by the surface's pitch, which may be larger than 3 * 4 bytes.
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
    // 2 * 80 = 160 and 1 * 200 = 200. Checking the second row also catches a picture read upside
    // down, whose green would be 0 here.
    EXPECT_EQ(render_test::PixelAt(pixels, w, 2, 1), (eng::Color4B{160, 200, 33, 255}));
}

// A PNG with its last chunk's body patched: the chunk's CRC made right again, so only what the body
// says is wrong.
std::string WithDataPatched(std::string png, const std::string& patch) {
    // The last IDAT: find it from the end.
    const size_t type = png.rfind("IDAT");
    // The four bytes before the type hold the body's length, high byte first. Going through
    // uint8_t keeps bytes above 0x7f from being sign-extended.
    const size_t length = (uint32_t(uint8_t(png[type - 4])) << 24) |
                          (uint32_t(uint8_t(png[type - 3])) << 16) | (uint32_t(uint8_t(png[type - 2])) << 8) |
                          uint32_t(uint8_t(png[type - 1]));
    // Clipped to the body, so the replacement keeps the file's size and leaves the length field
    // and the following chunk in place.
    std::string body = patch.substr(0, std::min(patch.size(), length));
    png.replace(type + 4, body.size(), body);
    // A chunk's CRC covers its type and body but not its length field, hence the start at the type
    // and the 4 extra bytes.
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + type), uInt(length + 4));
    // The CRC follows the body directly, high byte first.
    for (int i = 0; i < 4; ++i) png[type + 4 + length + size_t(i)] = char((crc >> (24 - 8 * i)) & 0xff);
    return png;
}

TEST(PictureReading, RefusesWhatIsNotAUsablePng) {
    ScratchDir dir;
    // A well-formed file one pixel past the limit, so its width is the one reason to refuse it. At
    // one bit a pixel it stays small.
    const std::string huge = dir.file("huge.png");
    ASSERT_TRUE(
        WriteLayout(huge, {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false}, eng::kMaxPictureSide + 1, 1));
    { std::ofstream(dir.file("empty.png")); }
    const struct {
        const char* name;
        std::string content; // written unless empty
        std::string path;
    } kinds[] = {
        {"missing", "", dir.file("missing.png")},
        {"empty", "", dir.file("empty.png")},
        {"neither a PNG nor a bitmap", "GIF89a not a png at all", dir.file("text.png")},
        {"a bitmap cut short", "BM\x10\0\0\0", dir.file("cut.bmp")},
        {"wider than the largest side", "", huge},
    };
    // Each damage on a layout the game's own decoder reads and on one left to libpng.
    std::vector<std::pair<std::string, std::string>> damaged;
    for (const Layout& layout : {Layout{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                                 Layout{"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false}}) {
        const std::string good = dir.file("good.png");
        ASSERT_TRUE(WriteLayout(good, layout, 40, 30));
        const std::string bytes = Contents(good);
        std::string flipped = bytes;
        flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x5a); // a chunk's CRC no longer holds
        const std::string name = layout.name;
        // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the
        // next chunk, before its type is complete.
        damaged.emplace_back(name + " cut after the header", bytes.substr(0, 40));
        // The end chunk is 12 bytes, so 20 also takes the CRC of the last data chunk and the final
        // 4 bytes of its body.
        damaged.emplace_back(name + " cut in the picture data", bytes.substr(0, bytes.size() - 20));
        // Exactly the end chunk is missing: the picture data is complete, and the file must still
        // be refused.
        damaged.emplace_back(name + " without its end", bytes.substr(0, bytes.size() - 12));
        damaged.emplace_back(name + " with a damaged chunk", flipped);
        // The patch covers the start of the zlib stream, where 0xff names a compression method
        // other than deflate. With the CRC recomputed, the failure has to come from inflating the
        // data.
        damaged.emplace_back(name + " with data that is not deflate",
                             WithDataPatched(bytes, std::string(64, '\xff')));
    }
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before it is read; trunc drops the previous case's bytes.
        std::ofstream(dir.file("damaged.png"), std::ios::binary | std::ios::trunc) << content;
        std::vector<uint8_t> pixels;
        int w = -1, h = -1;
        std::string error;
        EXPECT_FALSE(eng::ReadPictureRgba(dir.file("damaged.png"), pixels, w, h, error));
        // A refusal has to come with a message, not just a false result.
        EXPECT_FALSE(error.empty());
    }
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.name);
        // Empty content leaves the path alone: the missing file stays missing, and the empty and
        // oversized files made above are not overwritten.
        if (!c.content.empty()) std::ofstream(c.path, std::ios::binary) << c.content;
        std::vector<uint8_t> pixels;
        int w = -1, h = -1;
        std::string error;
        EXPECT_FALSE(eng::ReadPictureRgba(c.path, pixels, w, h, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
