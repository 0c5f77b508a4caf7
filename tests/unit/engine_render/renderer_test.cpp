#include "engine_render/RenderTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace eng;
using namespace render_test;

namespace {

// The frame size the tests expect from the renderer; kW also serves as the row length when pixels
// are looked up.
constexpr int kW = 320, kH = 480;
constexpr Color4B kQuadColor{10, 20, 30, 255};

// Gives every test a fresh renderer and the four-colour texture, loaded through the cache from a
// PNG written to a scratch folder, so the file loading path is exercised as well.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_.reset(Renderer::createSoftware());
        ASSERT_TRUE(renderer_);
        ASSERT_TRUE(WritePng(dir_.file("quad.png"), QuadPixels(), 2, 2));
        texture_ = TextureCache::instance().addImage(dir_.file("quad.png"));
        ASSERT_NE(nullptr, texture_);
        // With smooth filtering, neighbouring texels would blend at their borders and the exact
        // block edges would be lost.
        texture_->setAliasTexParameters();
    }
    // References are dropped from the outside in: the fixture's own, then the pool's, then the
    // cache's. The renderer goes last, so textures released here do not outlive it.
    void TearDown() override {
        texture_ = nullptr;
        AutoreleasePool::drain();
        TextureCache::instance().removeAllTextures();
        renderer_.reset();
    }

    // Sprites drawn at whole-pixel scales, so every texel becomes an exact block of screen pixels.
    RefPtr<Node> buildScene() {
        RefPtr<Node> root = Node::create();
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_);
        root->addChild(batch);
        auto add = [&](const Vec2& at, float scale, bool flipX, bool flipY) {
            Sprite* s = Sprite::createWithTexture(texture_);
            s->setPosition(at);
            s->setScale(scale);
            s->setFlipX(flipX);
            s->setFlipY(flipY);
            batch->addChild(s);
            return s;
        };
        // A 2 x 2 picture at scale 4 is 8 pixels wide and high around its centre: node y 460 is
        // screen y 20, so it covers 16 to 24.
        add(Vec2(20, 460), 4, false, false);                                 // screen x 16..24, y 16..24
        add(Vec2(40, 460), 4, true, false);                                  // x 36..44
        add(Vec2(60, 460), 4, false, true);                                  // x 56..64
        // Texture rectangles count texels from the top left, so (1, 0) is the right texel of the
        // top row.
        Sprite* cut = Sprite::createWithTexture(texture_, Rect(1, 0, 1, 1)); // the green texel alone
        cut->setAnchorPoint(Vec2(0, 0));
        cut->setPosition(Vec2(80, 456));
        // With the anchor at the lower left, the bottom edge is screen y 480 - 456 = 24 and the
        // top is 3 above it.
        cut->setScale(3); // x 80..83, y 21..24
        batch->addChild(cut);
        return root;
    }

    void drawFrame(Node* root) {
        renderer_->beginFrame(kBlack);
        root->visit(*renderer_, Affine{});
        // Corners go bottom left, bottom right, top left, top right with y up. Node y 410 is
        // therefore the upper edge, screen y 70.
        const Vec2 corners[4] = {{100, 400}, {110, 400}, {100, 410}, {110, 410}}; // x 100..110, y 70..80
        renderer_->addColorQuad(corners, kQuadColor);
        renderer_->endFrame();
    }

    ScratchDir dir_;
    std::unique_ptr<Renderer> renderer_;
    RefPtr<Texture2D> texture_;
};

// Spans are half open: a block covering x 16..24 fills columns 16 to 23, and column 24 must
// already be background. Probes sit on both sides of such edges to catch a shift of one pixel.
struct Probe {
    int x, y;
    Color4B expected;
};

// clang-format off
const Probe kSceneProbes[] = {
    // Plain sprite: each texel a 4 x 4 block, block edges exact.
    {16, 16, kRed}, {19, 19, kRed}, {20, 16, kGreen}, {23, 19, kGreen},
    {16, 20, kBlue}, {19, 23, kBlue}, {20, 20, kWhite}, {23, 23, kWhite},
    {15, 16, kBlack}, {24, 16, kBlack}, {16, 15, kBlack}, {16, 24, kBlack},
    // Flipped horizontally, then vertically.
    {37, 17, kGreen}, {42, 17, kRed}, {37, 22, kWhite}, {42, 22, kBlue},
    {57, 17, kBlue}, {62, 17, kWhite}, {57, 22, kRed}, {62, 22, kGreen},
    // A one-texel cut from the texture.
    {80, 21, kGreen}, {82, 23, kGreen}, {83, 21, kBlack}, {80, 20, kBlack},
    // The colour quad.
    {100, 70, kQuadColor}, {109, 79, kQuadColor}, {110, 75, kBlack}, {105, 80, kBlack},
};
// clang-format on

void ExpectProbes(const std::vector<uint8_t>& pixels) {
    // Stops here on a wrong size, because PixelAt does not check its index. It leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(size_t(kW * kH * 4), pixels.size());
    for (const Probe& p : kSceneProbes) {
        EXPECT_EQ(p.expected, PixelAt(pixels, kW, p.x, p.y)) << "at " << p.x << "," << p.y;
    }
}

TEST_F(RendererTest, DrawsTheSceneWithExactPixels) {
    RefPtr<Node> root = buildScene();
    drawFrame(root);
    ExpectProbes(renderer_->readPixels());
}

TEST_F(RendererTest, TurnedSpritesDrawAsTriangles) {
    // SDL's triangle filler samples coarsely, so the picture is 16 x 16 quarters and the probes sit
    // in the middle of each quarter.
    std::vector<uint8_t> quarters(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const Color4B c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
            // Copies the colour as raw bytes, which needs Color4B to be exactly r, g, b, a in that
            // order, the layout initWithData is given elsewhere as plain bytes.
            std::memcpy(&quarters[size_t(y * 16 + x) * 4], &c, 4);
        }
    }
    RefPtr<Texture2D> picture = adopt(new Texture2D());
    ASSERT_TRUE(picture->initWithData(quarters.data(), 16, 16, Size(16, 16)));
    picture->setAliasTexParameters();
    RefPtr<Node> root = Node::create();
    Sprite* turned = Sprite::createWithTexture(picture);
    turned->setPosition(Vec2(200, 300)); // screen x 184..216, y 164..196
    turned->setScale(2);
    turned->setRotation(90); // clockwise: the top-left quarter goes to the top-right
    root->addChild(turned);

    renderer_->beginFrame(kBlack);
    root->visit(*renderer_, Affine{});
    renderer_->endFrame();
    EXPECT_EQ(1, renderer_->drawCalls());
    const auto pixels = renderer_->readPixels();
    // The centre is screen (200, 180). A clockwise quarter turn moves red from top left to top
    // right, green to bottom right, white to bottom left and blue to top left.
    EXPECT_EQ(kBlue, PixelAt(pixels, kW, 192, 172));
    EXPECT_EQ(kRed, PixelAt(pixels, kW, 208, 172));
    EXPECT_EQ(kGreen, PixelAt(pixels, kW, 208, 188));
    EXPECT_EQ(kWhite, PixelAt(pixels, kW, 192, 188));
    EXPECT_EQ(kBlack, PixelAt(pixels, kW, 200, 160));
}

TEST_F(RendererTest, OneGeometryCallPerBatch) {
    RefPtr<Node> root = buildScene();
    drawFrame(root);
    EXPECT_EQ(2, renderer_->drawCalls()); // the batch, then the colour quad

    // Textures taking turns cost a call each; an unchanged texture keeps the run going.
    RefPtr<Texture2D> other = adopt(new Texture2D());
    const auto px = QuadPixels();
    ASSERT_TRUE(other->initWithData(px.data(), 2, 2, Size(2, 2)));
    RefPtr<Node> mixed = Node::create();
    // The six sprites form the runs texture/texture, other, texture, other/other, hence 4 calls.
    // They are plain nodes, so the merging is the renderer's work and not that of a batch node.
    for (Texture2D* t :
         {texture_.get(), texture_.get(), other.get(), texture_.get(), other.get(), other.get()}) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(Vec2(160, 240));
        mixed->addChild(s);
    }
    renderer_->beginFrame(kBlack);
    mixed->visit(*renderer_, Affine{});
    renderer_->endFrame();
    EXPECT_EQ(4, renderer_->drawCalls());
}

TEST_F(RendererTest, BatchDrawsChildrenInZThenInsertionOrder) {
    // Overlapping sprites of different texels: the one drawn last shows.
    RefPtr<Node> root = Node::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_);
    root->addChild(batch);
    auto add = [&](const Rect& texel, int z, float x) {
        Sprite* s = Sprite::createWithTexture(texture_, texel);
        s->setPosition(Vec2(x, 240));
        s->setScale(10);
        batch->addChild(s, z);
        return s;
    };
    // Single texels of the same texture give differently coloured sprites without breaking the
    // batch. Placing them at y 240 keeps node and screen y equal, since 480 - 240 = 240.
    const Rect red(0, 0, 1, 1), green(1, 0, 1, 1), blueTexel(0, 1, 1, 1);
    add(red, 2, 160); // above the green one although added first
    add(green, 1, 160);
    add(green, 0, 220); // same z: the later one is on top
    add(red, 0, 220);
    add(red, 3, 280); // below the green one once that is reordered
    // Added at z 1 the green sprite would lie below the red one at z 3; moving it to 5 must change
    // the drawing order, not just the stored value.
    batch->reorderChild(add(green, 1, 280), 5);
    Sprite* blue = add(blueTexel, 0, 100);
    // A child of a batch child draws with it, below it for z < 0.
    Sprite* white = Sprite::createWithTexture(texture_, Rect(1, 1, 1, 1));
    white->setAnchorPoint(Vec2(0, 0));
    // The position is in the blue sprite's own unscaled units. Blue is 1 x 1 at scale 10 and
    // covers x 95..105, so 0.5 lands on x 100. The child's scale multiplies its parent's, 2 x 10 =
    // 20, which gives x 100..120 and screen y 225..245.
    white->setPosition(Vec2(0.5f, 0)); // from the blue sprite's middle to past its right edge
    white->setScale(2);
    blue->addChild(white, -1);

    renderer_->beginFrame(kBlack);
    root->visit(*renderer_, Affine{});
    renderer_->endFrame();
    // Order and nesting must not cost extra calls while all sprites use one texture.
    EXPECT_EQ(1, renderer_->drawCalls());
    const auto pixels = renderer_->readPixels();
    EXPECT_EQ(kRed, PixelAt(pixels, kW, 160, 240));
    EXPECT_EQ(kRed, PixelAt(pixels, kW, 220, 240));
    EXPECT_EQ(kGreen, PixelAt(pixels, kW, 280, 240));
    EXPECT_EQ(kBlue, PixelAt(pixels, kW, 102, 240));  // the blue sprite covers its child
    EXPECT_EQ(kWhite, PixelAt(pixels, kW, 112, 232)); // the child pokes out to the right (x 100..120)
}

TEST_F(RendererTest, ColourAndOpacityModulateTheTexture) {
    RefPtr<Node> root = Node::create();
    Sprite* tinted = Sprite::createWithTexture(texture_, Rect(1, 1, 1, 1)); // white texel
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setScale(10);
    tinted->setPosition(Vec2(0, 470)); // screen x 0..10, y 0..10
    // White times the tint is the tint, so this result can be exact.
    tinted->setColor(Color3B{255, 128, 0});
    root->addChild(tinted);
    Sprite* faded = Sprite::createWithTexture(texture_, Rect(1, 1, 1, 1));
    faded->setAnchorPoint(Vec2(0, 0));
    faded->setScale(10);
    faded->setPosition(Vec2(20, 470)); // x 20..30
    // White at opacity 128 over black gives 255 x 128 / 255 = 128. Blending may round either way,
    // hence the tolerance of 1, but the three channels must round alike.
    faded->setOpacity(128);
    root->addChild(faded);

    renderer_->beginFrame(kBlack);
    root->visit(*renderer_, Affine{});
    renderer_->endFrame();
    const auto pixels = renderer_->readPixels();
    EXPECT_EQ((Color4B{255, 128, 0, 255}), PixelAt(pixels, kW, 5, 5));
    const Color4B half = PixelAt(pixels, kW, 25, 5);
    EXPECT_NEAR(128, half.r, 1);
    EXPECT_EQ(half.r, half.g);
    EXPECT_EQ(half.r, half.b);
}

TEST_F(RendererTest, TheClearShowsWhereNothingOpaqueCoversTheScreen) {
    // The quad texture (red, green / blue, white) with its white texel see-through, and fully opaque.
    std::vector<uint8_t> holed = QuadPixels();
    holed[15] = 0;
    RefPtr<Texture2D> withHole = autoreleased(new Texture2D);
    ASSERT_TRUE(withHole->initWithData(holed.data(), 2, 2, Size(2, 2)));
    withHole->setAliasTexParameters();
    const Vec2 full[4] = {{0, 0}, {float(kW), 0}, {0, float(kH)}, {float(kW), float(kH)}};
    const Vec2 left[4] = {{0, 0}, {float(kW / 2), 0}, {0, float(kH)}, {float(kW / 2), float(kH)}};
    const Rect whole(0, 0, 2, 2);
    struct Case {
        const char* what;
        Texture2D* picture; // null: an opaque white colour layer
        const Vec2* corners;
        Color4B tint;
        Color4B expectedBottomRight, expectedTopRight; // at (300, 460) and (300, 20)
    };
    const Case cases[] = {
        {"opaque picture over the screen", texture_.get(), full, kWhite, kWhite, kGreen},
        {"picture with a see-through texel", withHole.get(), full, kWhite, kBlue, kGreen},
        {"opaque picture, faded", texture_.get(), full, {255, 255, 255, 0}, kBlue, kBlue},
        {"opaque colour layer", nullptr, full, kWhite, kWhite, kWhite},
        {"half the screen", texture_.get(), left, kWhite, kBlue, kBlue},
        {"nothing", nullptr, nullptr, kWhite, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        // A red frame first, so that a clear left out shows its pixels.
        renderer_->beginFrame(kRed);
        renderer_->endFrame();
        renderer_->beginFrame(kBlue);
        if (c.corners && c.picture)
            renderer_->addQuad(c.picture, c.corners, whole, c.tint);
        else if (c.corners)
            renderer_->addColorQuad(c.corners, c.tint);
        renderer_->endFrame();
        const auto pixels = renderer_->readPixels();
        EXPECT_EQ(c.expectedBottomRight, PixelAt(pixels, kW, 300, 460)) << c.what;
        EXPECT_EQ(c.expectedTopRight, PixelAt(pixels, kW, 300, 20)) << c.what;
    }
}

TEST_F(RendererTest, HiddenAndEmptySpritesDrawNothing) {
    RefPtr<Node> root = Node::create();
    Sprite* hidden = Sprite::createWithTexture(texture_);
    hidden->setPosition(Vec2(160, 240));
    hidden->setScale(10);
    hidden->setVisible(false);
    root->addChild(hidden);
    root->addChild(Sprite::create());
    {
        // Quiet only within this block, where the missing file is expected; the log is back on
        // before the frame is drawn.
        QuietLog quiet;
        // A missing picture still yields a sprite, with no texture and a zero size, so callers can
        // add it to the tree without a null check.
        Sprite* missing = Sprite::create(dir_.file("no_such.png"));
        ASSERT_NE(nullptr, missing);
        EXPECT_EQ(nullptr, missing->getTexture());
        EXPECT_EQ(Size(), missing->getContentSize());
        root->addChild(missing);
    }
    renderer_->beginFrame(kBlack);
    root->visit(*renderer_, Affine{});
    renderer_->endFrame();
    // Counting calls is stricter than looking at pixels: an invisible quad would leave the screen
    // black and still be a call.
    EXPECT_EQ(0, renderer_->drawCalls());
    EXPECT_EQ(kBlack, PixelAt(renderer_->readPixels(), kW, 160, 240));
}

TEST_F(RendererTest, SpriteGeometryFollowsTheTextureRect) {
    Sprite* s = Sprite::createWithTexture(texture_, Rect(1, 0, 1, 2));
    EXPECT_EQ(Size(1, 2), s->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), s->getAnchorPoint());
    s->setTextureRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(Size(2, 1), s->getContentSize());
    Sprite* whole = Sprite::createWithTexture(texture_);
    EXPECT_EQ(Rect(0, 0, 2, 2), whole->getTextureRect());
    // A sprite made without a picture has no rectangle yet; its first texture must supply one
    // covering the whole picture.
    Sprite* late = Sprite::create();
    late->setTexture(texture_);
    EXPECT_EQ(Rect(0, 0, 2, 2), late->getTextureRect());
}

TEST_F(RendererTest, ContextLossThenDrawGivesTheSamePixels) {
    RefPtr<Node> root = buildScene();
    // A texture made from data, outside the cache, must come back too.
    RefPtr<Texture2D> made = adopt(new Texture2D());
    // The picture has no file to be reloaded from. Its dot is 4 pixels wide around screen (300,
    // 460), well away from the scene's own probes.
    const std::vector<uint8_t> yellow = {255, 255, 0, 255};
    ASSERT_TRUE(made->initWithData(yellow.data(), 1, 1, Size(1, 1)));
    Sprite* dot = Sprite::createWithTexture(made);
    dot->setPosition(Vec2(300, 20));
    dot->setScale(4);
    root->addChild(dot);

    drawFrame(root);
    const auto before = renderer_->readPixels();
    ExpectProbes(before);
    EXPECT_EQ((Color4B{255, 255, 0, 255}), PixelAt(before, kW, 300, 460));

    renderer_->loseContext();
    // Losing the context drops the device copies but must keep settings such as nearest sampling;
    // the next draw has to rebuild the copies with them. If the setting were lost, the second
    // frame would come out blurred and differ.
    EXPECT_FALSE(texture_->hasDeviceTexture());
    EXPECT_FALSE(made->hasDeviceTexture());
    EXPECT_TRUE(texture_->isAliased());
    drawFrame(root);
    EXPECT_EQ(before, renderer_->readPixels());

    // The other way to lose device state, tried after the textures have been rebuilt once, so
    // recovery must work repeatedly.
    renderer_->handleDeviceReset();
    drawFrame(root);
    EXPECT_EQ(before, renderer_->readPixels());
}

TEST_F(RendererTest, ScreenshotIsADesignSizePng) {
    RefPtr<Node> root = buildScene();
    drawFrame(root);
    const std::string path = dir_.file("shot.png");
    ASSERT_TRUE(renderer_->screenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(nullptr, loaded);
    // A loaded PNG may come in another pixel format, so it is converted to the byte order
    // readPixels uses. The conversion makes a new surface, and the loaded one is freed before the
    // assertion can leave the test.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(nullptr, rgba);
    EXPECT_EQ(kW, rgba->w);
    EXPECT_EQ(kH, rgba->h);
    // Copied row by row, since a surface's pitch may be larger than width x 4 and padding would
    // upset the comparison.
    std::vector<uint8_t> pixels(size_t(kW * kH * 4));
    for (int y = 0; y < kH; ++y)
        std::memcpy(&pixels[size_t(y * kW * 4)], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    kW * 4);
    SDL_FreeSurface(rgba);
    EXPECT_EQ(renderer_->readPixels(), pixels);

    QuietLog quiet;
    // A folder that does not exist must be reported as failure, not created or ignored.
    EXPECT_FALSE(renderer_->screenshot(dir_.file("no/such/folder/shot.png")));
}

// The window allows scale min(800 / 320, 960 / 480) = 2, so the picture is 640 wide with 80 pixels
// of border on each side. The read-back must hide both scale and borders and equal the software
// frame.
TEST_F(RendererTest, WindowRendererShowsTheSameFrameLetterboxed) {
    // Machines without a usable display skip the test rather than fail it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    // Wider than 2:3, so the design screen sits at scale 2 between black borders.
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 800, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(nullptr, window);
    std::vector<uint8_t> software;
    {
        RefPtr<Node> root = buildScene();
        drawFrame(root);
        software = renderer_->readPixels();
    }
    {
        QuietLog quiet;
        // The renderer lives in this inner block so that it is gone before its window is
        // destroyed. The scene uses the fixture's texture, which the software renderer has just
        // drawn; SDL textures belong to one renderer, so this also covers a texture changing
        // renderers.
        std::unique_ptr<Renderer> windowed(Renderer::createForWindow(window, false));
        ASSERT_TRUE(windowed);
        RefPtr<Node> root = buildScene();
        windowed->beginFrame(kBlack);
        root->visit(*windowed, Affine{});
        const Vec2 corners[4] = {{100, 400}, {110, 400}, {100, 410}, {110, 410}};
        windowed->addColorQuad(corners, kQuadColor);
        windowed->endFrame();
        EXPECT_EQ(software, windowed->readPixels());
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

// A picture, stretched or at its own size, must show exactly what SDL's own drawing of the whole quad
// shows, whether the engine blends it itself or draws only its visible part.
struct StretchCase {
    float scale, left, top;
    Rect source; // texels of the 37 x 23 pattern (148 x 92 when opaque)
    Color4B tint;
    bool smooth = false; // linear sampling instead of nearest
    bool flipX = false, flipY = false;
    bool opaque = false; // a larger pattern with every texel opaque
};

class StretchedPastTheScreenTest : public ::testing::TestWithParam<StretchCase> {};

// Distinct colours per texel, some of them see-through.
std::vector<uint8_t> PatternPixels(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 11);
            p[2] = uint8_t((x * y) % 251);
            p[3] = (x + y) % 5 == 0 ? 128 : (x + y) % 7 == 0 ? 0 : (x + y) % 3 == 0 ? 1 : 255;
        }
    return rgba;
}

TEST_P(StretchedPastTheScreenTest, ShowsTheSamePixelsAsTheWholeStretch) {
    const StretchCase& param = GetParam();
    const float scale = param.scale, left = param.left, top = param.top;
    const Rect source = param.source;
    const Color4B tint = param.tint;
    const int kTexW = param.opaque ? 148 : 37, kTexH = param.opaque ? 92 : 23;
    std::vector<uint8_t> rgba = PatternPixels(kTexW, kTexH);
    if (param.opaque)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const float width = source.size.width * scale, height = source.size.height * scale;
    // SDL positions (y down) of the quad, and the GL corners the engine takes.
    const Vec2 corners[4] = {{left, kH - (top + height)},
                             {left + width, kH - (top + height)},
                             {left, kH - top},
                             {left + width, kH - top}};
    // A backdrop of every channel value, so that each blend step is seen over many targets.
    std::vector<uint8_t> backdrop(size_t(kW) * kH * 4);
    for (size_t i = 0; i < backdrop.size(); ++i) backdrop[i] = uint8_t((i * 37 + i / 1283) % 256);
    RefPtr<Texture2D> under = autoreleased(new Texture2D);
    ASSERT_TRUE(under->initWithData(backdrop.data(), kW, kH, Size(kW, kH)));
    const Vec2 full[4] = {{0, 0}, {float(kW), 0}, {0, float(kH)}, {float(kW), float(kH)}};
    const Rect whole(0, 0, kW, kH);
    constexpr Color4B kBackground{40, 60, 80, 255};

    std::unique_ptr<Renderer> engine(Renderer::createSoftware(kW, kH));
    ASSERT_TRUE(engine);
    RefPtr<Texture2D> texture = autoreleased(new Texture2D);
    ASSERT_TRUE(texture->initWithData(rgba.data(), kTexW, kTexH, Size(kTexW, kTexH)));
    if (!param.smooth) texture->setAliasTexParameters();
    engine->beginFrame(kBackground);
    engine->addQuad(under.get(), full, whole, Color4B{255, 255, 255, 255});
    engine->addQuad(texture.get(), corners, source, tint, param.flipX, param.flipY);
    engine->flush();
    const std::vector<uint8_t> drawn = engine->readPixels();

    // The reference: the same two triangles handed to SDL whole.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, Renderer::kDeviceFormat);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawColor(sdl, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(sdl);
    // In the engine's device format: SDL blends with a rule of each pair of formats.
    std::vector<uint8_t> backdropWords(backdrop.size());
    SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_RGBA32, backdrop.data(), kW * 4, Renderer::kDeviceFormat,
                      backdropWords.data(), kW * 4);
    SDL_Texture* backdropDevice =
        SDL_CreateTexture(sdl, Renderer::kDeviceFormat, SDL_TEXTUREACCESS_STATIC, kW, kH);
    SDL_UpdateTexture(backdropDevice, nullptr, backdropWords.data(), kW * 4);
    std::vector<uint8_t> words(rgba.size());
    SDL_ConvertPixels(kTexW, kTexH, SDL_PIXELFORMAT_RGBA32, rgba.data(), kTexW * 4, Renderer::kDeviceFormat,
                      words.data(), kTexW * 4);
    SDL_Texture* device =
        SDL_CreateTexture(sdl, Renderer::kDeviceFormat, SDL_TEXTUREACCESS_STATIC, kTexW, kTexH);
    SDL_UpdateTexture(device, nullptr, words.data(), kTexW * 4);
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(device, param.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(backdropDevice, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(sdl, backdropDevice, nullptr, nullptr);
    const SDL_Color c{tint.r, tint.g, tint.b, tint.a};
    float u0 = source.getMinX() / kTexW, u1 = source.getMaxX() / kTexW;
    float v0 = source.getMinY() / kTexH, v1 = source.getMaxY() / kTexH;
    if (param.flipX) std::swap(u0, u1);
    if (param.flipY) std::swap(v0, v1);
    const SDL_Vertex v[4] = {{{left, top + height}, c, {u0, v1}},
                             {{left + width, top + height}, c, {u1, v1}},
                             {{left, top}, c, {u0, v0}},
                             {{left + width, top}, c, {u1, v0}}};
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(sdl, device, v, 4, indices, 6);
    std::vector<uint8_t> expected(size_t(kW) * kH * 4);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, expected.data(), kW * 4);
    SDL_DestroyTexture(device);
    SDL_DestroyTexture(backdropDevice);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);

    int differing = 0, firstX = -1, firstY = -1;
    for (int i = 0; i < kW * kH; ++i)
        if (std::memcmp(&drawn[size_t(i) * 4], &expected[size_t(i) * 4], 4) != 0 && differing++ == 0) {
            firstX = i % kW;
            firstY = i / kW;
        }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY
                            << "): " << PixelAt(drawn, kW, firstX, firstY) << " instead of "
                            << PixelAt(expected, kW, firstX, firstY);
}

const Rect kPatch(2, 1, 33, 21);
const Rect kTexel(5, 0, 1, 1);        // half see-through (read by SDL as two texels: 5 / 37 * 37 < 5)
const Rect kSingleTexel(10, 0, 1, 1); // half see-through, a single texel however it is read
constexpr Color4B kWarm{250, 200, 150, 255};
constexpr Color4B kUntinted{255, 255, 255, 255};
const Rect kWhole(0, 0, 37, 23);
INSTANTIATE_TEST_SUITE_P(
    ScalesAndPlaces, StretchedPastTheScreenTest,
    ::testing::Values(StretchCase{32.0f, -300.0f, -200.0f, kPatch, kWarm},  // far zoomed, cut on every side
                      StretchCase{31.37f, -411.5f, -96.25f, kPatch, kWarm}, // between whole numbers
                      StretchCase{2.0f, 250.0f, 400.0f, kPatch, kWarm},     // only the top-left corner
                      StretchCase{7.5f, -100.0f, 10.0f, kPatch, {250, 200, 150, 120}}, // see-through tint
                      StretchCase{12.0f, -2000.0f, 10.0f, kPatch, kWarm},          // entirely off the left
                      StretchCase{3.3f, 10.0f, 10.0f, kPatch, kWarm},              // inside the screen
                      StretchCase{2.0f, 7.0f, 3.0f, kPatch, {255, 255, 255, 255}}, // 2x art, untinted
                      StretchCase{
                          2.0f, 7.5f, 3.25f, kPatch, {255, 255, 255, 77}}, // 2x art, half placed, faded
                      StretchCase{5.0f, -20.0f, -20.0f, kPatch, {255, 255, 255, 255}}, // untinted, cut
                      StretchCase{320.0f, 0.0f, 80.0f, kTexel, {0, 0, 0, 178}},        // a dimmer inside
                      StretchCase{480.0f, -80.0f, 0.0f, kTexel, {0, 0, 0, 178}}, // a dimmer past the sides
                      StretchCase{100.0f, 3.0f, 5.0f, Rect(1, 0, 1, 1), {90, 255, 30, 255}}, // a tinted solid
                      StretchCase{101.0f, 3.0f, 5.0f, kTexel, {255, 255, 255, 255}}, // untinted solid inside
                      StretchCase{2.0f, -7.0f, 3.0f, kWhole, kUntinted},    // 2x, odd width, cut on the left
                      StretchCase{3.0f, 290.0f, 455.0f, kWhole, kUntinted}, // cut on the right and bottom
                      StretchCase{0.6f, 10.0f, 10.0f, kWhole, kWarm},       // shrunk, tinted
                      StretchCase{0.7f, -5.0f, 470.0f, kWhole, kUntinted},  // shrunk, cut
                      StretchCase{2.0f, 10.0f, 10.0f, kPatch, kUntinted, true})); // smooth: drawn by SDL

// Pictures at their own size: SDL blits them with a rule of its own when untinted.
INSTANTIATE_TEST_SUITE_P(
    OwnSize, StretchedPastTheScreenTest,
    ::testing::Values(StretchCase{1.0f, 10.0f, 10.0f, kPatch, kUntinted},            // inside
                      StretchCase{1.0f, -5.0f, 7.0f, kWhole, kUntinted},             // cut on the left
                      StretchCase{1.0f, 300.0f, 7.0f, kWhole, kUntinted},            // on the right
                      StretchCase{1.0f, 50.0f, -9.0f, kWhole, kUntinted},            // at the top
                      StretchCase{1.0f, 50.0f, 470.0f, kWhole, kUntinted},           // at the bottom
                      StretchCase{1.0f, -30.0f, -20.0f, kWhole, kUntinted},          // at a corner
                      StretchCase{1.0f, 12.5f, 20.75f, kWhole, kUntinted},           // between pixels
                      StretchCase{1.0f, 10.0f, 10.0f, Rect(3, 2, 3, 5), kUntinted},  // narrower than 4
                      StretchCase{1.0f, 40.0f, 40.0f, kTexel, kUntinted},            // one half-clear texel
                      StretchCase{1.0f, 10.5f, 20.75f, kPatch, kWarm},               // tinted
                      StretchCase{1.0f, -6.0f, 470.0f, kPatch, {255, 255, 255, 77}}, // faded, cut
                      StretchCase{1.0f, 10.0f, 10.0f, kPatch, {255, 255, 255, 0}},   // faded away
                      StretchCase{1.0f, 8.0f, 9.0f, kWhole, kUntinted, true},        // smooth
                      StretchCase{1.0f, 400.0f, 9.0f, kWhole, kUntinted}));          // off the screen

// Mirrored by a flip or by a negative scale: SDL turns them round in a scratch and blits it.
INSTANTIATE_TEST_SUITE_P(
    Mirrored, StretchedPastTheScreenTest,
    ::testing::Values(StretchCase{2.0f, 100.0f, 50.0f, kPatch, kUntinted, false, true},        // 2x, inside
                      StretchCase{1.0f, 10.0f, 10.0f, kWhole, kUntinted, false, false, true},  // upside down
                      StretchCase{3.0f, -20.0f, 400.0f, kPatch, kUntinted, false, true, true}, // both, cut
                      StretchCase{2.0f, 100.0f, 50.0f, kPatch, kWarm, false, true},            // tinted
                      StretchCase{
                          1.0f, 300.0f, 50.0f, kPatch, {255, 255, 255, 77}, false, true}, // faded, cut
                      StretchCase{2.5f, 100.0f, 50.0f, kPatch, kUntinted, false, true},   // between scales
                      StretchCase{-2.0f, 150.5f, 30.25f, kPatch, kUntinted},              // negative scale
                      StretchCase{-1.0f, 330.0f, 5.0f, kWhole, kUntinted},                // negative, cut
                      StretchCase{-2.0f, 150.0f, 30.0f, kPatch, kUntinted, false, true},  // and flipped
                      StretchCase{2.0f, 100.0f, 50.0f, kPatch, kUntinted, true, true}));  // smooth: SDL's

// Large opaque pictures replace what is under them.
INSTANTIATE_TEST_SUITE_P(Opaque, StretchedPastTheScreenTest,
                         ::testing::Values(StretchCase{1.0f, 10.0f, 10.0f, Rect(3, 2, 141, 87), kUntinted,
                                                       false, false, false, true}, // inside
                                           StretchCase{1.0f, -9.0f, 400.0f, Rect(0, 0, 148, 92), kUntinted,
                                                       false, false, false, true}, // cut
                                           StretchCase{1.0f, 10.0f, 10.0f, Rect(0, 0, 148, 92), kWarm, false,
                                                       false, false, true}, // tinted
                                           StretchCase{2.0f, 250.0f, -30.0f, Rect(0, 0, 148, 92), kUntinted,
                                                       false, false, false, true}, // 2x, cut
                                           StretchCase{1.0f, 10.0f, 10.0f, Rect(0, 0, 148, 92), kUntinted,
                                                       false, true, false, true})); // mirrored

// One texel over a large area: the full-screen dimmers.
INSTANTIATE_TEST_SUITE_P(
    Solid, StretchedPastTheScreenTest,
    ::testing::Values(StretchCase{320.0f, 0.0f, 80.0f, kSingleTexel, {0, 0, 0, 178}},     // inside
                      StretchCase{480.0f, -80.0f, 0.0f, kSingleTexel, {0, 0, 0, 178}},    // past the sides
                      StretchCase{480.0f, -80.0f, 0.0f, kSingleTexel, {40, 80, 120, 3}},  // faint
                      StretchCase{99.0f, 3.0f, 5.0f, kSingleTexel, kUntinted},            // untinted
                      StretchCase{97.0f, 3.0f, 5.0f, kSingleTexel, {255, 255, 255, 0}})); // faded away
