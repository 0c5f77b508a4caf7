// What a window uploads of a new frame: the rectangle around every pixel that changed since the last
// frame shown, nothing when none did, all of it when nothing was shown before.
#include "front/ShownFrame.h"
#include "front/WindowPresenter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using front::ShownFrame;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

uint32_t& Pixel(SDL_Surface* s, int x, int y) {
    return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// A frame of the software renderer's format, every pixel a colour of its own.
Surface Frame(int w, int h) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Pixel(s.get(), x, y) = 0xFF000000u | uint32_t(y * w + x);
    return s;
}

std::string Str(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

TEST(ShownFrameTest, ChangedRectangleBoundsEveryChangedPixel) {
    struct Change {
        int x, y;
        uint32_t mask; // the bits flipped: a low byte alone, to catch a search that skips bytes
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        const char* rect;
    };
    const Case cases[] = {
        {"nothing changed", {}, "0,0 0x0"},
        {"one pixel", {{5, 7, 0xFF}}, "5,7 1x1"},
        {"one byte of the first pixel", {{0, 0, 0x01}}, "0,0 1x1"},
        {"the top byte of the last pixel", {{19, 11, 0x80000000u}}, "19,11 1x1"},
        {"the last byte of a row's first 64", {{15, 4, 0x80000000u}}, "15,4 1x1"},
        {"opposite corners", {{0, 0, 1}, {19, 11, 1}}, "0,0 20x12"},
        {"left and right edges on different rows", {{0, 3, 1}, {19, 8, 1}}, "0,3 20x6"},
        {"the widest row in the middle", {{6, 2, 1}, {2, 5, 1}, {15, 5, 1}, {9, 9, 1}}, "2,2 14x8"},
        {"one row, several pixels", {{4, 6, 1}, {11, 6, 0x100}}, "4,6 8x1"},
    };
    for (const Case& c : cases) {
        ShownFrame shown;
        Surface frame = Frame(20, 12);
        EXPECT_EQ(Str(shown.take(*frame)), "0,0 20x12") << c.what << ": the first frame is all new";
        for (const Change& change : c.changes) Pixel(frame.get(), change.x, change.y) ^= change.mask;
        EXPECT_EQ(Str(shown.take(*frame)), c.rect) << c.what;
        EXPECT_EQ(Str(shown.take(*frame)), "0,0 0x0") << c.what << ": the change was kept as shown";
    }
}

TEST(ShownFrameTest, ComparesRowsByPitchAndStartsOverOnANewSizeOrAfterForget) {
    ShownFrame shown;
    // A surface whose rows are padded: the padding is never compared or kept.
    Surface wide(SDL_CreateRGBSurfaceWithFormat(0, 16, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    Surface frame(
        SDL_CreateRGBSurfaceWithFormatFrom(wide->pixels, 10, 4, 32, wide->pitch, SDL_PIXELFORMAT_ARGB8888));
    shown.take(*frame);
    Pixel(wide.get(), 12, 1) = 0x12345678; // padding
    EXPECT_EQ(Str(shown.take(*frame)), "0,0 0x0");
    Pixel(wide.get(), 9, 3) = 0x12345678;
    EXPECT_EQ(Str(shown.take(*frame)), "9,3 1x1");

    Surface other = Frame(10, 5);
    EXPECT_EQ(Str(shown.take(*other)), "0,0 10x5") << "another size";
    shown.forget();
    EXPECT_EQ(Str(shown.take(*other)), "0,0 10x5") << "forgotten";
}

TEST(ShownFrameTest, BoundsAChangeInFramesOfThreeBytesAPixel) {
    // 5 pixels of 3 bytes: rows of 15 bytes, not whole 32-bit words.
    Surface frame(SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 24, SDL_PIXELFORMAT_RGB24));
    ShownFrame shown;
    shown.take(*frame);
    auto* bytes = static_cast<uint8_t*>(frame->pixels);
    bytes[1 * frame->pitch + 3 * 3 + 1] ^= 1; // pixel 3 of row 1, its middle byte
    bytes[2 * frame->pitch + 0] ^= 1;         // pixel 0 of row 2
    EXPECT_EQ(Str(shown.take(*frame)), "0,1 4x2");
    bytes[3 * frame->pitch + 14] ^= 1; // the last byte of the last row
    EXPECT_EQ(Str(shown.take(*frame)), "4,3 1x1");
}

// The presenter on SDL's software renderer in a window of the dummy video driver: what the window shows
// after each present is the frame, though only the changed rectangle went up.
class WindowPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, 40, 30, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        presenter_ = front::WindowPresenter::create(window_);
        ASSERT_NE(presenter_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        presenter_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // The window's pixels at `screen` against the frame's, as ARGB words, and black around them.
    void ExpectShows(const SDL_Surface& frame, const SDL_Rect& screen, const char* what) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        ASSERT_NE(shown, nullptr);
        Surface copy(SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0));
        int wrong = 0;
        for (int y = 0; y < frame.h; ++y)
            for (int x = 0; x < frame.w; ++x) {
                const uint32_t want = static_cast<const uint32_t*>(frame.pixels)[y * frame.pitch / 4 + x];
                if (Pixel(copy.get(), screen.x + x, screen.y + y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << what;
        int border = 0; // pixels outside the screen that are not black
        for (int y = 0; y < copy->h; ++y)
            for (int x = 0; x < copy->w; ++x) {
                const bool inside =
                    x >= screen.x && x < screen.x + frame.w && y >= screen.y && y < screen.y + frame.h;
                if (!inside && (Pixel(copy.get(), x, y) & 0xFFFFFFu) != 0) ++border;
            }
        EXPECT_EQ(border, 0) << what << ": the borders";
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<front::WindowPresenter> presenter_;
};

TEST_F(WindowPresenterTest, ShowsEachChangedFrameUploadingOnlyItsChange) {
    Surface frame = Frame(20, 12);
    const SDL_Rect screen{3, 4, 20, 12};
    ASSERT_TRUE(presenter_->present(*frame, screen));
    ExpectShows(*frame, screen, "the first frame");
    EXPECT_EQ(presenter_->uploadedPixels(), 20 * 12);

    EXPECT_FALSE(presenter_->present(*frame, screen)) << "an unchanged frame presents nothing";

    Pixel(frame.get(), 2, 3) = 0xFF00FF00u;
    Pixel(frame.get(), 6, 9) = 0xFF0000FFu;
    ASSERT_TRUE(presenter_->present(*frame, screen));
    ExpectShows(*frame, screen, "a change of two pixels");
    EXPECT_EQ(presenter_->uploadedPixels(), 20 * 12 + 5 * 7);

    // Moved on the window (a resize): drawn again from the texture, nothing uploaded.
    const SDL_Rect moved{10, 2, 20, 12};
    ASSERT_TRUE(presenter_->present(*frame, moved));
    ExpectShows(*frame, moved, "moved");
    presenter_->invalidate();
    ASSERT_TRUE(presenter_->present(*frame, moved)) << "invalidated";
    EXPECT_EQ(presenter_->uploadedPixels(), 20 * 12 + 5 * 7);

    // The device lost its textures: the whole frame goes up again.
    presenter_->handleDeviceReset();
    ASSERT_TRUE(presenter_->present(*frame, moved));
    ExpectShows(*frame, moved, "after a device reset");
    EXPECT_EQ(presenter_->uploadedPixels(), 2 * 20 * 12 + 5 * 7);
}

} // namespace
