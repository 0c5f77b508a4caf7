/*
 * Shows a small animated scene whose texture is painted in code. DemoScene holds a single
 * DemoLayer, and the layer's init makes the texture, then the batch that draws from it, then the
 * tiles inside the batch, an order that must stay. Four tiles loop their actions unaided; two more
 * are kept as members, and the touch and accelerometer handlers move them.
 */
#include "front/DemoScene.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace front {

using namespace eng;

namespace {

constexpr float kScale = 2; // pixel art is drawn at scale 2
constexpr const char* kFont = "dot_font.fnt";

struct Rgba {
    uint8_t r, g, b, a;
};

void put(std::vector<uint8_t>& pixels, int width, int x, int y, Rgba c) {
    // Four bytes a pixel, row after row: in a 64-pixel-wide image, (17, 1) starts at byte (64 +
    // 17) * 4 = 324. x and y must lie inside the image.
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Colour of pixel (x, y) of tile `tile`, each tile 16 x 16.
Rgba tilePixel(int tile, int x, int y) {
    constexpr Rgba clear{0, 0, 0, 0};
    const int n = DemoLayer::kTile;
    switch (tile) {
    case 0: { // crate: a dark frame, a plank cross
        const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
        const bool plank = x == y || x == n - 1 - y;
        if (edge) return {70, 30, 20, 255};
        return plank ? Rgba{150, 80, 40, 255} : Rgba{200, 120, 60, 255};
    }
    case 1: { // disc
        // The tile's centre lies between pixels, at 7.5, so coordinates are doubled to stay whole:
        // 2 * x - 15 runs from -15 to 15. Pixel (0, 0) gives 450, over 225, and is clear; (1, 7)
        // gives 170, over 144, and is rim; (7, 7) gives 2 and is filled.
        const int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1);
        const int d2 = dx * dx + dy * dy;
        if (d2 > (n - 1) * (n - 1)) return clear;
        return d2 > (n - 4) * (n - 4) ? Rgba{20, 90, 40, 255} : Rgba{70, 200, 90, 255};
    }
    case 2: { // diamond
        // The same doubled coordinates, but summed without squaring, which makes the outline a
        // diamond: (1, 7) gives 13 + 1 = 14, over 11, so it is edge.
        const int d = std::abs(2 * x - (n - 1)) + std::abs(2 * y - (n - 1));
        if (d > n - 1) return clear;
        return d > n - 5 ? Rgba{150, 110, 0, 255} : Rgba{250, 210, 40, 255};
    }
    default: // checker
        return ((x / 4) + (y / 4)) % 2 ? Rgba{240, 240, 250, 255} : Rgba{60, 90, 200, 255};
    }
}

Rect tileRect(int tile) {
    return Rect(float(tile * DemoLayer::kTile), 0, float(DemoLayer::kTile), float(DemoLayer::kTile));
}

} // namespace

Texture2D* DemoLayer::makeTexture() {
    const int width = kTile * kTiles, height = kTile;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (int tile = 0; tile < kTiles; ++tile)
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) put(pixels, width, tile * kTile + x, y, tilePixel(tile, x, y));
    auto* texture = autoreleased(new Texture2D());
    texture->initWithData(pixels.data(), width, height, Size(float(width), float(height)));
    texture->setAliasTexParameters();
    return texture;
}

DemoLayer* DemoLayer::create() {
    auto* layer = new DemoLayer();
    layer->init();
    return autoreleased(layer);
}

// Needs texture_ and batch_ to be set. The batch holds the sprite as its child; the returned
// pointer is only for adding actions or moving it.
Sprite* DemoLayer::addTile(int tile, float x, float y) {
    Sprite* sprite = Sprite::createWithTexture(texture_.get(), tileRect(tile));
    sprite->setScale(kScale);
    sprite->setPosition(x, y);
    batch_->addChild(sprite);
    return sprite;
}

bool DemoLayer::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    setAccelerometerEnabled(true);
    setKeypadEnabled(true);
    const Size screen = Director::instance().getWinSize();

    addChild(LayerColor::create(Color4B{24, 28, 48, 255}), -1);

    texture_ = makeTexture();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture_.get(), 8);
    batch_ = batch;
    addChild(batch);

    // A crate sliding left and right.
    Sprite* crate = addTile(0, 80, 360);
    // The two moves cancel out, so the crate does not drift: from x 80 to 240 and back, 2.25
    // seconds a round.
    crate->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(1.0f, Vec2(160, 0)), DelayTime::create(0.25f),
                                                MoveBy::create(1.0f, Vec2(-160, 0))})));
    // A disc hopping.
    Sprite* disc = addTile(1, 80, 260);
    disc->runAction(RepeatForever::create(JumpBy::create(1.0f, Vec2(0, 0), 40, 2)));
    // A diamond turning.
    Sprite* diamond = addTile(2, 240, 260);
    diamond->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    // A checker pulsing and fading.
    Sprite* checker = addTile(3, 160, 160);
    // ScaleTo and FadeTo aim at absolute values, so the second half must name the starting scale
    // and full opacity for the loop to join up without a jump.
    checker->runAction(RepeatForever::create(
        Sequence::create({Spawn::create({ScaleTo::create(0.5f, 3.0f), FadeTo::create(0.5f, 96)}),
                          Spawn::create({ScaleTo::create(0.5f, kScale), FadeTo::create(0.5f, 255)})})));
    // These two get no action here. The tilted tile starts where onAccelerate puts it for a level
    // reading.
    tilted_ = addTile(1, screen.width / 2, 60);
    follower_ = addTile(0, screen.width / 2, 210);
    follower_->setZOrder(1);

    if (FileUtils::instance().isFileExist(kFont)) {
        LabelBMFont* label =
            LabelBMFont::create("MARROWGATE\nENGINE DEMO", kFont, screen.width, TextAlignment::Center);
        label->setAnchorPoint(Vec2(0.5f, 1.0f));
        label->setPosition(screen.width / 2, screen.height - 24);
        addChild(label, 2);
    }
    return true;
}

void DemoLayer::follow(const TouchSet& touches) {
    if (touches.empty() || !follower_) return;
    // Drops the glide still under way, so two moves never pull the sprite at once. Each touch
    // event starts a fresh quarter-second glide from wherever the sprite is now, towards the first
    // touch only.
    follower_->stopAllActions();
    follower_->runAction(EaseOut::create(MoveTo::create(0.25f, touches.front()->getLocation()), 2.0f));
}

void DemoLayer::onTouchesBegan(const TouchSet& touches) {
    follow(touches);
}

void DemoLayer::onTouchesMoved(const TouchSet& touches) {
    follow(touches);
}

void DemoLayer::onAccelerate(const Acceleration& sample) {
    if (!tilted_) return;
    const float width = Director::instance().getWinSize().width;
    // Clamping keeps the tile's centre 24 points inside the sides. On a 320-point-wide screen, a
    // reading of 0.5 gives 160 + 0.5 * 136 = 228. The z reading shifts the height the same way,
    // between 30 and 90.
    const float x = width / 2 + float(std::clamp(sample.x, -1.0, 1.0)) * (width / 2 - 24);
    tilted_->setPosition(x, 60 + float(std::clamp(sample.z, -1.0, 1.0)) * -30);
}

void DemoLayer::onBackKey() {
    Director::instance().end();
}

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    scene->init();
    return autoreleased(scene);
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    addChild(DemoLayer::create());
    return true;
}

} // namespace front
