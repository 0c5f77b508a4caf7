/*
 * Shows a number as a row of digit sprites cut from one strip in the batch's texture, where 0
 * comes first and each next digit lies one width further right. Init creates the sprites in steps
 * of spacing and adds them to the batch. SetValue then goes through them from the last to the
 * first, giving each the lowest digit still left.
 */
#include "app/ValueSprite.h"

#include "app/SpriteUnRetina.h"
#include "engine/core/Director.h"
#include <cmath>

ValueSprite* ValueSprite::create(int type, eng::SpriteBatchNode* batch, const eng::Vec2& uiPosition,
                                 int zOrder, int digitCount, float spacing, int maxValue,
                                 const eng::Rect& digitRect, float scale) {
    auto* v = new ValueSprite();
    v->Init(type, batch, uiPosition, zOrder, digitCount, spacing, maxValue, digitRect, scale);
    return v;
}

ValueSprite::~ValueSprite() {
    // A digit may have been taken out of its parent already, so the parent is tested first.
    for (auto& digit : digits_)
        if (digit->getParent()) digit->getParent()->removeChild(digit, true);
}

void ValueSprite::Init(int type, eng::SpriteBatchNode* batch, const eng::Vec2& uiPosition, int zOrder,
                       int digitCount, float spacing, int maxValue, const eng::Rect& digitRect, float scale) {
    batch_ = batch;
    type_ = type;
    zOrder_ = zOrder;
    digitCount_ = digitCount;
    maxValue_ = maxValue;
    digitRect_ = digitRect;
    if (!batch) return;
    for (int i = 0; i < digitCount; ++i) {
        eng::Sprite* sprite = nullptr;
        // Any scale but 1 takes the sprite class that corrects rectangle and scale for the content
        // scale factor; at exactly 1 the engine's own sprite uses both as given.
        if (scale != 1)
            sprite = SpriteUnRetina::createWithTexture(batch->getTexture(), digitRect);
        else
            sprite = eng::Sprite::createWithTexture(batch->getTexture(), digitRect);
        // A failed sprite is left out, so digits_ can be shorter than digitCount.
        if (!sprite) continue;
        sprite->setScale(scale);
        sprite->setPosition(
            eng::Director::instance().convertToGL({uiPosition.x + i * spacing, uiPosition.y}));
        batch->addChild(sprite, zOrder);
        digits_.emplace_back(sprite);
    }
}

void ValueSprite::SetValue(int v) {
    value_ = std::min(v, maxValue_);
    int rest = value_;
    // For 250 the logarithm is about 2.4, which gives 3 digits. 0 has no logarithm and counts as
    // one digit.
    int n = value_ > 0 ? int(std::log10(double(value_)) + 1) : 1;
    if (n < 1) n = 1;
    int i = 0;
    for (auto it = digits_.rbegin(); it != digits_.rend(); ++it, ++i) {
        // With 42 on four sprites n is 2, so from the right they get 2, 4, 0 and 0, and
        // TypeHideLeadingZeros hides the last two. With too few sprites the high digits are lost:
        // 12345 on three shows 345.
        int digit = i < n ? rest % 10 : 0;
        if (digit < 0) digit = -digit; // a negative value shows its magnitude's digits
        (*it)->setVisible(i < n || type_ != TypeHideLeadingZeros);
        (*it)->setTextureRect({digitRect_.origin.x + digit * digitRect_.size.width, digitRect_.origin.y,
                               digitRect_.size.width, digitRect_.size.height});
        rest /= 10;
    }
}

void ValueSprite::SetVisible(bool visible) {
    // SetValue sets visibility as well, so what is set here lasts only until the next SetValue.
    for (auto& digit : digits_) digit->setVisible(visible);
}
