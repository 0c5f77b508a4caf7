/*
 * Lets callers use the same numbers at any content scale factor. Rectangles are divided by the
 * factor on their way to the engine and scales are multiplied by it, and the getters undo both.
 * Because the engine's init may come back into setTextureRect, a flag marks rectangles that are
 * already converted.
 */
#include "app/SpriteUnRetina.h"

#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"

SpriteUnRetina::SpriteUnRetina() : contentScale_(eng::Director::instance().getContentScaleFactor()) {
    // The factor is used as a divisor below, so zero or a negative one is replaced by 1.
    if (contentScale_ <= 0) contentScale_ = 1;
}

SpriteUnRetina* SpriteUnRetina::create(const std::string& fileName, const eng::Rect& rect) {
    eng::Texture2D* texture = eng::TextureCache::instance().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

SpriteUnRetina* SpriteUnRetina::createWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    auto* sprite = new SpriteUnRetina();
    if (!texture || !sprite->initWithTexture(texture, rect)) {
        // The sprite is not in the autorelease pool yet, so a failed one has to be deleted by
        // hand.
        delete sprite;
        return nullptr;
    }
    return eng::autoreleased(sprite);
}

void SpriteUnRetina::setScale(float s) {
    // At factor 2, setScale(1.5) hands the engine 3, and getScale divides that back to 1.5.
    eng::Sprite::setScale(s * contentScale_);
}
void SpriteUnRetina::setScaleX(float s) {
    eng::Sprite::setScaleX(s * contentScale_);
}
void SpriteUnRetina::setScaleY(float s) {
    eng::Sprite::setScaleY(s * contentScale_);
}
float SpriteUnRetina::getScale() const {
    return eng::Sprite::getScale() / contentScale_;
}
float SpriteUnRetina::getScaleX() const {
    return eng::Sprite::getScaleX() / contentScale_;
}
float SpriteUnRetina::getScaleY() const {
    return eng::Sprite::getScaleY() / contentScale_;
}

void SpriteUnRetina::ConvertTextureRect(eng::Rect& rect) const {
    // At factor 2 the atlas rectangle (32, 16, 64, 64) becomes (16, 8, 32, 32).
    rect.origin.x /= contentScale_;
    rect.origin.y /= contentScale_;
    rect.size.width /= contentScale_;
    rect.size.height /= contentScale_;
}

bool SpriteUnRetina::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect) {
    eng::Rect converted = rect;
    ConvertTextureRect(converted);
    // Without the flag, a setTextureRect call made from inside the engine's init would divide the
    // rectangle a second time, and at factor 2 the sprite would show a quarter-size piece.
    convertingRect_ = true;
    bool ok = eng::Sprite::initWithTexture(texture, converted);
    convertingRect_ = false;
    return ok;
}

void SpriteUnRetina::setTextureRect(const eng::Rect& rect) {
    if (convertingRect_) {
        eng::Sprite::setTextureRect(rect);
        return;
    }
    eng::Rect converted = rect;
    ConvertTextureRect(converted);
    eng::Sprite::setTextureRect(converted);
}

eng::Rect SpriteUnRetina::getTextureRect() const {
    eng::Rect r = eng::Sprite::getTextureRect();
    return {r.origin.x * contentScale_, r.origin.y * contentScale_, r.size.width * contentScale_,
            r.size.height * contentScale_};
}
