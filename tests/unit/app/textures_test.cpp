/*
 * Tests how textures are registered, refreshed and edited, and how numbers are drawn from a strip
 * of digits. Owners register textures with the services object's registry, which counts the
 * registrations, drops a texture from the cache when the count reaches zero, and puts edited
 * pixels back on a refresh. The drawing tests work on small mutable canvases and read single
 * pixels to see what a copy changed. The last test reads digits back from the sprites' texture
 * rectangles, so its atlas can stay blank.
 */
#include "AppTestSupport.h"
#include "app/SpriteUnRetina.h"
#include "app/Texture2DMutable.h"
#include "app/TextureUpdateWrapper.h"
#include "app/ValueSprite.h"
#include "engine/render/Texture2D.h"
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A PNG of its own, so the texture cache can hold it by file name.
std::string WritePng(const std::string& dir, const char* name) {
    std::filesystem::create_directories(dir);
    std::string path = dir + "/" + name;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    // The picture is saved as a BMP, and the returned path with its ".bmp" ending is the key the
    // cache knows it by.
    SDL_SaveBMP(s, (path + ".bmp").c_str());
    SDL_FreeSurface(s);
    return path + ".bmp";
}

// Adds nothing to the wrapper; it is simply a holder whose registrations are withdrawn when it is
// destroyed.
class Owner : public TextureUpdateWrapper {};

eng::Color4B At(const Texture2DMutable& t, float x, float y) {
    return t.pixelAt({x, y}, true);
}

eng::RefPtr<Texture2DMutable> Canvas(int w, int h) {
    eng::RefPtr<Texture2DMutable> t = eng::autoreleased(new Texture2DMutable(1));
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(t->initRect(eng::Size(float(w), float(h))));
    return t;
}

} // namespace

TEST(TextureRegistry, ATextureLeavesTheCacheWithItsLastRegistration) {
    TestServices services;
    TextureUpdateManager& registry = *services.GetTextureUpdateManager();
    std::string file = WritePng(services.dir(), "shared");
    eng::Texture2D* texture = eng::TextureCache::instance().addImage(file);
    ASSERT_NE(texture, nullptr);
    // The cache is shared by the whole process and may hold other textures, so later checks
    // compare with this count and not with fixed numbers.
    size_t cached = eng::TextureCache::instance().count();

    auto title = std::make_unique<Owner>();
    auto room = std::make_unique<Owner>();
    title->AddUpdateNeedTexture(texture);
    room->AddUpdateNeedTexture(texture);
    room->AddUpdateNeedTexture(texture);
    EXPECT_TRUE(texture->isAliased());
    // Registrations are counted one by one, not per owner: one from title and two from room.
    EXPECT_EQ(registry.RegistrationCount(texture), 3);

    title->DeleteUpdateNeedTexture(nullptr); // never registered: ignored
    room.reset();                            // withdraws both of its registrations
    EXPECT_EQ(registry.RegistrationCount(texture), 1);
    EXPECT_EQ(eng::TextureCache::instance().count(), cached);

    Owner stranger;
    stranger.DeleteUpdateNeedTexture(texture); // not its registration
    EXPECT_EQ(registry.RegistrationCount(texture), 1);

    title.reset();
    EXPECT_EQ(registry.RegistrationCount(texture), 0);
    EXPECT_EQ(registry.TextureCount(), 0u);
    EXPECT_EQ(eng::TextureCache::instance().count(), cached - 1);
    EXPECT_EQ(eng::TextureCache::instance().textureForKey(file), nullptr);
}

TEST(TextureRegistry, RefreshRunsOnceASecondAfterTheLastReturn) {
    TestServices services;
    TextureUpdateManager& registry = *services.GetTextureUpdateManager();
    auto canvas = Canvas(4, 4);
    Owner owner;
    owner.AddUpdateNeedTexture(canvas);
    // Registering made the texture aliased. Smoothing is switched on here so that finding it
    // aliased again later proves that the refresh ran.
    canvas->setAntiAliasTexParameters();

    const float dt = 1.0f / 60;
    registry.Update();
    // Thirty ticks are half a second, so the first wait is still open when the second Update
    // comes. Without a restart the loop below would end after about 30 frames, not 60.
    for (int i = 0; i < 30; ++i) registry.tick(dt);
    registry.Update(); // a second return within the second starts the wait again
    int frames = 0;
    // The limit of 200 frames ends the loop even if the refresh never comes.
    while (registry.IsUpdatePending() && frames < 200) {
        registry.tick(dt);
        ++frames;
    }
    // Sixty steps of 1/60 may add up to slightly more or less than 1 in floating point, hence one
    // frame of leeway either way.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61) << "the refresh runs on the frame the wait reaches 1 s";
    EXPECT_TRUE(canvas->isAliased());
    registry.tick(5);
    EXPECT_FALSE(registry.IsUpdatePending());
}

TEST(TextureRegistry, RefreshPutsEditedPixelsBackAfterAContextLoss) {
    TestServices services;
    auto canvas = Canvas(4, 4);
    Owner owner;
    owner.AddUpdateNeedTexture(canvas);
    canvas->setPixelAt({1, 2}, {200, 100, 50, 255}, true);
    canvas->apply();
    std::vector<uint8_t> lost(4 * 4 * 4, 0);
    // Naming the base class calls its own version directly, so the shown pixels are blanked
    // without going through the mutable class, and the edited pixels are there to be put back.
    canvas->eng::Texture2D::updatePixels(lost.data()); // what a reload from nothing would leave
    // Called directly, the refresh runs at once, without the one-second wait.
    services.GetTextureUpdateManager()->UpdateTexture();
    const auto& shown = canvas->pixels();
    // Column 1 of row 2 in a picture 4 wide is pixel 9, so its four bytes start at 36.
    size_t at = (2 * 4 + 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(shown.begin() + at, shown.begin() + at + 4),
              (std::vector<uint8_t>{200, 100, 50, 255}));
}

TEST(Texture2DMutable, BltSkipsTheTransparentColourAndEmptyOutside) {
    auto source = Canvas(4, 4);
    auto dest = Canvas(8, 8);
    const eng::Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255}, empty{0, 0, 0, 0};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) dest->setPixelAt({float(x), float(y)}, blue, true);
    source->setPixelAt({0, 0}, red, true);
    source->setPixelAt({3, 3}, red, true);

    // The source's corners (0, 0) and (3, 3) land on (2, 2) and (5, 5). Its empty pixel (1, 1)
    // would land on (3, 3), which therefore stays blue.
    dest->Blt(source, {0, 0, 4, 4}, {2, 2}, empty, true);
    EXPECT_EQ(At(*dest, 2, 2), red);
    EXPECT_EQ(At(*dest, 5, 5), red);
    EXPECT_EQ(At(*dest, 3, 3), blue) << "empty source pixels leave the destination alone";

    // Past the source's edge the source reads empty: copied without a transparent colour...
    dest->Blt(source, {2, 2, 4, 4}, {0, 0}, std::nullopt, true);
    // The cut starts at (2, 2), so the red pixel (3, 3) lands on (1, 1). Destination (3, 3) would
    // need source (5, 5), which is outside, and is overwritten with empty.
    EXPECT_EQ(At(*dest, 1, 1), red);
    EXPECT_EQ(At(*dest, 3, 3), empty);
    EXPECT_EQ(At(*dest, 0, 0), empty);

    // Reading outside the picture gives an empty pixel, while writing there changes nothing and
    // returns false.
    EXPECT_EQ(At(*dest, -1, 0), empty);
    EXPECT_EQ(At(*dest, 8, 0), empty);
    EXPECT_FALSE(dest->setPixelAt({8, 8}, red, true));
    dest->Blt(source, {0, 0, 4, 4}, {6, 6}, std::nullopt, true); // runs off the destination: clipped
    EXPECT_EQ(At(*dest, 6, 6), red);
}

TEST(Texture2DMutable, BltFromAPlainTextureCopiesWhatTheSameMutablePictureWould) {
    // A shared atlas is read in place: the same pixels as from a mutable copy of it, edges included.
    std::vector<uint8_t> rgba(5 * 3 * 4);
    // Every fourth byte is alpha, and it is 0 for each third pixel (0, 3, 6 and so on) and 255 for
    // the others. The transparent pixels keep some colour, so both ways of reading must treat them
    // alike. The other bytes wrap at 256.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? (i % 3 ? 255 : 0) : i * 9);
    eng::RefPtr<eng::Texture2D> plain = eng::autoreleased(new eng::Texture2D);
    ASSERT_TRUE(plain->initWithData(rgba.data(), 5, 3, eng::Size(5, 3)));
    auto mutableCopy = Canvas(5, 3);
    mutableCopy->initWithData(rgba.data(), 5, 3, eng::Size(5, 3));
    const eng::Color4B empty{0, 0, 0, 0};
    // The cuts are the whole picture, one that runs past the right and bottom edges, and one that
    // begins outside the top left corner.
    for (const eng::Rect& cut : {eng::Rect(0, 0, 5, 3), eng::Rect(3, 1, 4, 4), eng::Rect(-1, -1, 3, 3)}) {
        auto fromPlain = Canvas(8, 8), fromMutable = Canvas(8, 8);
        fromPlain->Blt(plain.get(), cut, {1, 2}, empty, true);
        fromMutable->Blt(mutableCopy, cut, {1, 2}, empty, true);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(At(*fromPlain, x, y), At(*fromMutable, x, y)) << x << "," << y;
    }
}

TEST(ValueSprite, DigitsAndLeadingZeros) {
    auto atlas = Canvas(256, 32);
    eng::RefPtr<eng::SpriteBatchNode> batch = eng::SpriteBatchNode::createWithTexture(atlas);
    const eng::Rect zero(100, 4, 8, 10);
    auto digitsShown = [&](ValueSprite& v) {
        std::string out;
        for (auto& d : v.digits()) {
            if (!d->isVisible()) {
                out += '_';
                continue;
            }
            // Digits stand side by side from the zero's rectangle on, so the offset gives the
            // digit: x = 132 is (132 - 100) / 8 = 4.
            int digit = int((d->getTextureRect().origin.x - zero.origin.x) / zero.size.width);
            out += char('0' + digit);
        }
        return out;
    };
    struct Case {
        int type, count, max, value;
        const char* shown;
        int got;
    };
    // Type 2 hides leading zeros and type 0 shows them, yet a value of 0 still shows its last
    // digit. Values above the maximum are cut to it, and GetValue returns the cut value: 1000 with
    // a maximum of 999 gives 999.
    const Case cases[] = {
        {2, 4, 9999, 42, "__42", 42},     {0, 4, 9999, 42, "0042", 42},
        {2, 4, 9999, 0, "___0", 0},       {0, 1, 9, 57, "9", 9},
        {0, 3, 999, 7, "007", 7},         {2, 3, 999, 1000, "999", 999},
        {2, 4, 9999, 1000, "1000", 1000},
    };
    for (const auto& c : cases) {
        // The caller owns the display that create returns, so each row destroys its own before the
        // next one fills the same batch.
        std::unique_ptr<ValueSprite> v(
            ValueSprite::create(c.type, batch, {10, 20}, 3, c.count, 12, c.max, zero, 2));
        v->SetValue(c.value);
        EXPECT_EQ(digitsShown(*v), c.shown) << "value " << c.value << " type " << c.type;
        EXPECT_EQ(v->GetValue(), c.got);
    }
    EXPECT_EQ(batch->getChildrenCount(), 0u) << "each display removes its digits";

    ValueSprite plain;
    plain.Init(0, batch, {10, 20}, 0, 2, 12, 99, zero, 1);
    ASSERT_EQ(plain.digits().size(), 2u);
    EXPECT_EQ(dynamic_cast<SpriteUnRetina*>(plain.digits()[0].get()), nullptr) << "scale 1: plain sprites";
    // The second digit is one step of 12 further right, 10 + 12 = 22, and y is flipped: 480 - 20 =
    // 460.
    EXPECT_EQ(plain.digits()[1]->getPosition(), eng::Vec2(22, 460));
}
