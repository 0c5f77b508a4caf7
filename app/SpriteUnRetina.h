#pragma once
// The sprite of all pixel art: texture rectangles in atlas pixels and scales in 1x units, whatever the
// device's content scale factor.
#include "engine/scene/Sprite.h"

class SpriteUnRetina : public eng::Sprite {
public:
    // Null when there is no picture (the file did not load, or the texture is null): callers check.
    static SpriteUnRetina* create(const std::string& fileName, const eng::Rect& rect);
    static SpriteUnRetina* createWithTexture(eng::Texture2D* texture, const eng::Rect& rect);
    ~SpriteUnRetina() override = default;

    void setScale(float s) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    float getScale() const override;
    float getScaleX() const override;
    float getScaleY() const override;
    // The engine's own scale values.
    float getScaleXUnRetina() const { return eng::Sprite::getScaleX(); }
    float getScaleYUnRetina() const { return eng::Sprite::getScaleY(); }
    float getScaleUnRetina() const { return eng::Sprite::getScale(); }

    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) override;
    using eng::Sprite::initWithTexture;
    void setTextureRect(const eng::Rect& rect) override;
    // The texture rectangle in atlas pixels.
    eng::Rect getTextureRect() const;

    void ConvertTextureRect(eng::Rect& rect) const;

protected:
    SpriteUnRetina();

private:
    float contentScale_ = 1;
    bool convertingRect_ = false; // the engine's init may set the rectangle itself
};
