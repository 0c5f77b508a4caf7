/*
 * Stateless helpers for placing art and text and for choosing touches. Both sprite helpers cut
 * from the batch's own texture and place through UI(), so callers work in top-left coordinates
 * throughout.
 */
#include "title/TitleArt.h"

#include "app/GameAppBase.h"
#include "app/SpriteUnRetina.h"
#include "engine/core/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include <algorithm>

namespace title {

eng::Vec2 UI(float x, float y) {
    return eng::Director::instance().convertToGL({x, y});
}

// The batch must not be null. When no sprite can be made, the null is passed on before anything
// reaches the batch.
SpriteUnRetina* AddDotSprite(eng::SpriteBatchNode* batch, const eng::Rect& rect, float x, float y, int z) {
    SpriteUnRetina* sprite = SpriteUnRetina::createWithTexture(batch->getTexture(), rect);
    if (!sprite) return nullptr;
    sprite->setScale(2);
    sprite->setPosition(UI(x, y));
    batch->addChild(sprite, z);
    return sprite;
}

eng::Sprite* AddPlainSprite(eng::SpriteBatchNode* batch, const eng::Rect& rect, float x, float y, int z) {
    eng::Sprite* sprite = eng::Sprite::createWithTexture(batch->getTexture(), rect);
    sprite->setPosition(UI(x, y));
    batch->addChild(sprite, z);
    return sprite;
}

eng::LabelTTF* MakeLabel(const std::string& text, float size, const eng::Size& box, bool rightAligned) {
    return eng::LabelTTF::create(text, "Arial", size, box,
                                 rightAligned ? eng::TextAlignment::Right : eng::TextAlignment::Left,
                                 eng::TextVAlignment::Center);
}

// The preferred touch is only compared by address, never read, so it need not belong to this set.
eng::Touch* PickTouch(const eng::TouchSet& touches, const eng::Touch* preferred) {
    if (touches.empty()) return nullptr;
    if (preferred) {
        auto it = std::find(touches.begin(), touches.end(), preferred);
        if (it != touches.end()) return *it;
    }
    return touches.front();
}

bool Contains(const eng::TouchSet& touches, const eng::Touch* touch) {
    return touch && std::find(touches.begin(), touches.end(), touch) != touches.end();
}

// A text equal to its own key counts as missing, just like an empty one. With no current app the
// text stays empty, so the fallback is used.
std::string TextOr(const char* key, const char* fallback) {
    std::string text;
    if (GameAppBase* services = GameAppBase::current()) services->GetString(key, text);
    if (text.empty() || text == key) return fallback;
    return text;
}

} // namespace title
