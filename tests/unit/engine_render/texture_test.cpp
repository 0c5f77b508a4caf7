/*
 * Checks the engine's textures from file to screen: reading a PNG, keeping its pixels in memory,
 * uploading them to an SDL renderer and sharing textures through the cache. Pixels are compared as
 * packed RGBA bytes, top row first, so a pixel starts at byte (y * width + x) * 4. The device copy
 * is made on request from the pixels in memory, and can be made again after a drop, a reload or
 * the loss of its renderer. The cache is one shared instance, so the fixture empties it after each
 * test.
 */
#include "engine_render/RenderTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace eng;
using namespace render_test;

namespace {

class TextureTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The cache and the autorelease pool outlive a test, so textures left in them would carry
        // over into the next one. The cache lets go first, so that anything this puts in the pool
        // is drained too. The scratch directory is a member and goes after both.
        TextureCache::instance().removeAllTextures();
        AutoreleasePool::drain();
    }
    ScratchDir dir_;
};

RefPtr<Texture2D> MakeTexture() {
    return adopt(new Texture2D());
}

TEST_F(TextureTest, LoadsPngAsRgbaTopRowFirst) {
    // 3 x 2, with a half-transparent pixel, so byte order and row order both show.
    const std::vector<uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0,
                                       1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255};
    ASSERT_TRUE(WritePng(dir_.file("p.png"), rgba, 3, 2));
    auto t = MakeTexture();
    ASSERT_TRUE(t->initWithFile(dir_.file("p.png")));
    EXPECT_EQ(3, t->getPixelsWide());
    EXPECT_EQ(2, t->getPixelsHigh());
    EXPECT_EQ(Size(3, 2), t->getContentSize());
    EXPECT_EQ(dir_.file("p.png"), t->getPath());
    // Colours must come back without being multiplied by alpha: the second pixel stays 40, 50, 60,
    // 128 rather than about 20, 25, 30, and the third keeps 70, 80, 90 although its alpha is 0.
    EXPECT_EQ(rgba, t->pixels());
}

TEST_F(TextureTest, UnreadableFilesFailAndKeepNothing) {
    QuietLog quiet;
    auto t = MakeTexture();
    EXPECT_FALSE(t->initWithFile(dir_.file("missing.png")));
    {
        FILE* f = std::fopen(dir_.file("junk.png").c_str(), "wb");
        std::fputs("not a picture at all", f);
        std::fclose(f);
    }
    // This file exists but holds no picture, so it fails at a later point than the missing one
    // does.
    EXPECT_FALSE(t->initWithFile(dir_.file("junk.png")));
    EXPECT_TRUE(t->pixels().empty());
    EXPECT_EQ(0, t->getPixelsWide());
}

// A picture is decoded when first drawn or read; one whose data turns out damaged then has its size
// and no visible pixel, so drawing it shows nothing and reads stay inside it.
TEST_F(TextureTest, APictureDamagedPastItsHeaderIsSizedAndTransparent) {
    QuietLog quiet;
    std::vector<uint8_t> rgba(size_t(16 * 9 * 4));
    // Setting the high bit keeps every byte at 128 or more, so the all-zero result expected of a
    // damaged file cannot be mistaken for the real pixels.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7 | 0x80);
    ASSERT_TRUE(WritePng(dir_.file("good.png"), rgba, 16, 9));
    std::string bytes;
    {
        std::ifstream in(dir_.file("good.png"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string damaged = bytes;
    // A PNG ends with a 12-byte IEND chunk, so a byte 20 from the end lies ahead of it. The length
    // and the header stay as they were.
    damaged[bytes.size() - 20] = char(damaged[bytes.size() - 20] ^ 0x33);
    // The PNG signature takes 8 bytes and the header chunk 25, so the first 45 bytes keep the size
    // readable and stop 12 bytes into the next chunk.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"cut in its data", bytes.substr(0, 45)}, {"a damaged chunk", damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the texture opens it.
        std::ofstream(dir_.file("bad.png"), std::ios::binary | std::ios::trunc) << c.content;
        auto t = MakeTexture();
        // Loading still succeeds here, because the damage shows up when the pixels are asked for.
        ASSERT_TRUE(t->initWithFile(dir_.file("bad.png")));
        EXPECT_EQ(16, t->getPixelsWide());
        EXPECT_EQ(9, t->getPixelsHigh());
        EXPECT_EQ(std::vector<uint8_t>(rgba.size(), 0), t->pixels());
        EXPECT_TRUE(t->isRegionTransparent(Rect(0, 0, 16, 9)));
        EXPECT_FALSE(t->isRegionOpaque(Rect(0, 0, 16, 9)));
    }
    // The good one, read only now, is whole.
    auto good = MakeTexture();
    ASSERT_TRUE(good->initWithFile(dir_.file("good.png")));
    EXPECT_EQ(rgba, good->pixels());
}

TEST_F(TextureTest, InitWithDataRejectsBadSizes) {
    QuietLog quiet;
    auto t = MakeTexture();
    const auto px = QuadPixels();
    EXPECT_FALSE(t->initWithData(px.data(), 0, 2, Size(0, 2)));
    EXPECT_FALSE(t->initWithData(nullptr, 2, 2, Size(2, 2)));
    // The content size may differ from the pixel size: 2 x 2 pixels are kept whole while the
    // texture reports a content size of 2 x 1. The same object accepts good data after two
    // refusals.
    EXPECT_TRUE(t->initWithData(px.data(), 2, 2, Size(2, 1)));
    EXPECT_EQ(Size(2, 1), t->getContentSize());
    EXPECT_EQ(px, t->pixels());
}

TEST_F(TextureTest, RegionTransparency) {
    // 4 x 4, transparent except pixel (2, 1) which is faintly visible.
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    // Byte (1 * 4 + 2) * 4 + 3 = 27 is the alpha of pixel (2, 1). An alpha of 1 is enough to make
    // a region count as visible.
    px[(1 * 4 + 2) * 4 + 3] = 1;
    auto t = MakeTexture();
    ASSERT_TRUE(t->initWithData(px.data(), 4, 4, Size(4, 4)));
    struct Case {
        Rect rect;
        bool transparent;
    } cases[] = {
        {Rect(0, 0, 2, 4), true},        // left half
        {Rect(2, 1, 1, 1), false},       // the pixel itself
        {Rect(0, 0, 4, 4), false},       // whole picture
        {Rect(3, 0, 1, 4), true},        // right column
        {Rect(1.5f, 0.5f, 1, 1), false}, // a fractional rectangle touching it
        {Rect(0, 2, 4, 2), true},        // bottom half (origin top-left)
        {Rect(10, 10, 5, 5), true},      // outside the texture
        {Rect(-5, -5, 8, 7), false},     // partly outside, covering it
        {Rect(2, 1, 0, 0), true},        // empty
    };
    // A pixel counts as soon as the rectangle touches it: the one at 1.5, 0.5 reaches 2.5, 1.5 and
    // so takes in pixel (2, 1). Parts outside the texture count as transparent, and so does an
    // empty rectangle.
    for (const Case& c : cases) {
        EXPECT_EQ(c.transparent, t->isRegionTransparent(c.rect))
            << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width << "x"
            << c.rect.size.height;
    }
}

TEST_F(TextureTest, RegionOpacityAndItsAnswerAfterNewPixels) {
    // 4 x 4, opaque except pixel (2, 1) which is almost opaque.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    px[(1 * 4 + 2) * 4 + 3] = 254;
    auto t = MakeTexture();
    ASSERT_TRUE(t->initWithData(px.data(), 4, 4, Size(4, 4)));
    struct Case {
        Rect rect;
        bool opaque;
    } cases[] = {
        {Rect(0, 0, 2, 4), true},        // left half
        {Rect(2, 1, 1, 1), false},       // the pixel itself
        {Rect(0, 0, 4, 4), false},       // whole picture
        {Rect(0, 2, 4, 2), true},        // bottom half (origin top-left)
        {Rect(1.5f, 0.5f, 1, 1), false}, // a fractional rectangle touching it
        {Rect(3, 3, 2, 2), false},       // partly outside the texture
        {Rect(1, 1, 0, 0), false},       // empty
    };
    // Opacity is not the reverse of transparency at the edges: an empty rectangle and one partly
    // outside both answer false. Rect(3, 3, 2, 2) fails although pixel (3, 3), the one it covers
    // inside, is opaque.
    for (const Case& c : cases) EXPECT_EQ(c.opaque, t->isRegionOpaque(c.rect)) << c.rect.origin.x;
    px[(1 * 4 + 2) * 4 + 3] = 255;
    // The whole picture has already been asked about and answered false, so an answer remembered
    // from the old pixels would show up in the next check.
    t->updatePixels(px.data());
    EXPECT_TRUE(t->isRegionOpaque(Rect(0, 0, 4, 4)));
}

TEST_F(TextureTest, CacheSharesTexturesByResolvedName) {
    ASSERT_TRUE(WritePng(dir_.file("a.png"), QuadPixels(), 2, 2));
    // The resource directory is shared by the whole process, so the old one is kept and put back
    // at the end.
    const std::string previous = FileUtils::instance().getResourceDirectory();
    FileUtils::instance().setResourceDirectory(dir_.path());
    TextureCache& cache = TextureCache::instance();
    Texture2D* byName = cache.addImage("a.png");
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(byName, cache.addImage("a.png"));
    // The full path leads to the same file as the short name, so it must find the existing entry
    // and not add a second.
    EXPECT_EQ(byName, cache.addImage(dir_.file("a.png")));
    EXPECT_EQ(byName, cache.textureForKey("a.png"));
    EXPECT_EQ(1u, cache.count());

    {
        QuietLog quiet;
        EXPECT_EQ(nullptr, cache.addImage("nothing.png"));
    }
    // A failed load leaves no entry behind.
    EXPECT_EQ(1u, cache.count());

    // A texture someone still holds survives leaving the cache.
    RefPtr<Texture2D> held = byName;
    cache.removeTexture(byName);
    EXPECT_EQ(0u, cache.count());
    EXPECT_EQ(nullptr, cache.textureForKey("a.png"));
    EXPECT_EQ(2, held->getPixelsWide());
    Texture2D* again = cache.addImage("a.png");
    // The held reference keeps the old object alive, so its address cannot be reused and differing
    // pointers do prove a new load.
    EXPECT_NE(held.get(), again);
    cache.removeTextureForKey("a.png");
    EXPECT_EQ(0u, cache.count());
    FileUtils::instance().setResourceDirectory(previous);
}

TEST_F(TextureTest, TheDeviceCopyHoldsEveryRowOfALargePicture) {
    // 300 x 480 opaque texels of distinct colours: uploaded in several strips of rows, the last one short.
    constexpr int kWide = 300, kHigh = 480;
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(renderer);
    std::vector<uint8_t> rgba(size_t(kWide) * kHigh * 4);
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kWide + size_t(x)) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            // Red and green wrap at 256, so blue tells the repeats apart: texel (0, 0) is 0, 0, 0
            // and texel (256, 0) is 0, 0, 1. A strip uploaded to the wrong row therefore cannot
            // match by chance.
            p[2] = uint8_t(x / 256 + (y / 256) * 2);
            p[3] = 255;
        }
    auto t = MakeTexture();
    ASSERT_TRUE(t->initWithData(rgba.data(), kWide, kHigh, Size(kWide, kHigh)));
    SDL_Texture* device = t->deviceTexture(*renderer);
    ASSERT_NE(nullptr, device);
    // Straight through SDL, outside a frame (whose clear the engine may still owe).
    const SDL_Rect where{0, 0, kWide, kHigh};
    // The target has the size of the texture, so nothing is scaled, and with full alpha the result
    // does not depend on what was there before.
    ASSERT_EQ(0, SDL_RenderCopy(renderer->sdl(), device, nullptr, &where));
    const std::vector<uint8_t> shown = renderer->readPixels();
    int differing = 0;
    // Rows read back are 320 pixels wide and the picture's are 300, so row 1 starts at byte 1280
    // in one and 1200 in the other. Rows are compared one by one over the picture's width.
    for (int y = 0; y < kHigh; ++y)
        differing +=
            std::memcmp(&shown[size_t(y) * 320 * 4], &rgba[size_t(y) * kWide * 4], size_t(kWide) * 4) != 0;
    EXPECT_EQ(0, differing) << "rows differ";
}

TEST_F(TextureTest, FilteringFollowsTheTextureAndSurvivesReupload) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(renderer);
    auto t = MakeTexture();
    const auto px = QuadPixels();
    ASSERT_TRUE(t->initWithData(px.data(), 2, 2, Size(2, 2)));
    SDL_ScaleMode mode;
    SDL_Texture* device = t->deviceTexture(*renderer);
    ASSERT_NE(nullptr, device);
    ASSERT_EQ(0, SDL_GetTextureScaleMode(device, &mode));
    EXPECT_EQ(SDL_ScaleModeLinear, mode);
    t->setAliasTexParameters();
    // The device texture is fetched again after the change, so the test does not rely on the
    // earlier pointer.
    device = t->deviceTexture(*renderer);
    SDL_GetTextureScaleMode(device, &mode);
    EXPECT_EQ(SDL_ScaleModeNearest, mode);
    t->dropDeviceTexture();
    EXPECT_FALSE(t->hasDeviceTexture());
    // This is a new upload, so the filter has to come from the texture's own setting.
    device = t->deviceTexture(*renderer);
    SDL_GetTextureScaleMode(device, &mode);
    EXPECT_EQ(SDL_ScaleModeNearest, mode);
    SDL_BlendMode blend;
    SDL_GetTextureBlendMode(device, &blend);
    EXPECT_EQ(SDL_BLENDMODE_BLEND, blend);
}

TEST_F(TextureTest, ReloadAllTexturesReadsTheFilesAgain) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(WritePng(dir_.file("r.png"), QuadPixels(), 2, 2));
    Texture2D* t = TextureCache::instance().addImage(dir_.file("r.png"));
    ASSERT_NE(nullptr, t);
    t->setAliasTexParameters();
    // A device copy must exist before the reload, or finding none afterwards would prove nothing.
    ASSERT_NE(nullptr, t->deviceTexture(*renderer));

    std::vector<uint8_t> changed(2 * 2 * 4, 0);
    // The new file has one opaque black pixel and three transparent ones.
    changed[3] = 255;
    ASSERT_TRUE(WritePng(dir_.file("r.png"), changed, 2, 2));
    TextureCache::instance().reloadAllTextures();
    EXPECT_FALSE(t->hasDeviceTexture());
    EXPECT_EQ(changed, t->pixels());
    EXPECT_TRUE(t->isAliased());

    // A file gone since: the texture keeps the pixels it had.
    std::filesystem::remove(dir_.file("r.png"));
    {
        QuietLog quiet;
        TextureCache::instance().reloadAllTextures();
    }
    EXPECT_EQ(changed, t->pixels());
}

TEST_F(TextureTest, DestroyingTheRendererForgetsItsDeviceTextures) {
    auto t = MakeTexture();
    const auto px = QuadPixels();
    ASSERT_TRUE(t->initWithData(px.data(), 2, 2, Size(2, 2)));
    {
        std::unique_ptr<Renderer> first(Renderer::createSoftware());
        ASSERT_NE(nullptr, t->deviceTexture(*first));
    }
    // SDL destroys a renderer's textures along with it, so a pointer kept past that would dangle.
    // The texture itself lives on and uploads its pixels again to the second renderer.
    EXPECT_FALSE(t->hasDeviceTexture());
    std::unique_ptr<Renderer> second(Renderer::createSoftware());
    EXPECT_NE(nullptr, t->deviceTexture(*second));
}

} // namespace
