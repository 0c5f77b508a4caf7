#pragma once
// A number drawn with one sprite per decimal digit, cut from a strip of digit pictures (0 at digitRect,
// digit d at digitRect.x + d x width). The digit sprites live in the caller's batch.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"
#include <vector>

class ValueSprite {
public:
    enum Type { TypeZeroFilled = 0, TypeHideLeadingZeros = 2 };

    // The caller owns the result.
    static ValueSprite* create(int type, eng::SpriteBatchNode* batch, const eng::Vec2& uiPosition, int zOrder,
                               int digitCount, float spacing, int maxValue, const eng::Rect& digitRect,
                               float scale);
    ValueSprite() = default;
    virtual ~ValueSprite();
    ValueSprite(const ValueSprite&) = delete;
    ValueSprite& operator=(const ValueSprite&) = delete;

    void Init(int type, eng::SpriteBatchNode* batch, const eng::Vec2& uiPosition, int zOrder, int digitCount,
              float spacing, int maxValue, const eng::Rect& digitRect, float scale);
    void SetValue(int v);
    int GetValue() const { return value_; }
    void SetVisible(bool visible);

    const std::vector<eng::RefPtr<eng::Sprite>>& digits() const { return digits_; }

private:
    eng::RefPtr<eng::SpriteBatchNode> batch_;
    std::vector<eng::RefPtr<eng::Sprite>> digits_;
    eng::Rect digitRect_;
    int type_ = 0;
    int zOrder_ = 0;
    int digitCount_ = 0;
    int maxValue_ = 0;
    int value_ = 0;
};
