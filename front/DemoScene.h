#pragma once
// The engine's demo, shown until the game's screens are plugged in: sprites of one batch running a few
// actions, a label, a sprite that follows touches and one that follows the tilt. Its texture is made in
// memory, so it needs no asset; the label appears only when "dot_font.fnt" can be found.
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace eng {
class Sprite;
class Texture2D;
} // namespace eng

namespace front {

class DemoLayer : public eng::Layer {
public:
    static DemoLayer* create();
    bool init() override;

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onAccelerate(const eng::Acceleration& sample) override;
    void onBackKey() override;

    // Tile size of the demo texture, in texture pixels; tile i lies at (i * kTile, 0).
    static constexpr int kTile = 16;
    static constexpr int kTiles = 4;
    // The demo's texture: four tiles (crate, disc, diamond, checker) side by side.
    static eng::Texture2D* makeTexture();

private:
    eng::Sprite* addTile(int tile, float x, float y);
    void follow(const eng::TouchSet& touches);

    eng::RefPtr<eng::Texture2D> texture_;
    eng::Node* batch_ = nullptr;      // owned by the tree
    eng::Sprite* follower_ = nullptr; // follows the first touch
    eng::Sprite* tilted_ = nullptr;   // slides with the accelerometer
};

class DemoScene : public eng::Scene {
public:
    static DemoScene* create();
    bool init() override;
};

} // namespace front
