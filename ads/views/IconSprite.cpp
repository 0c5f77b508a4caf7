/*
 * Turns an icon path into a freshly loaded sprite; an empty path or a sprite without a texture
 * comes back as null.
 */
#include "ads/views/IconSprite.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace ads {

eng::Sprite* CreateIconSprite(const std::string& path) {
    if (path.empty()) return nullptr;
    eng::TextureCache::instance().removeTextureForKey(path);
    eng::Sprite* sprite = eng::Sprite::create(path);
    return sprite && sprite->getTexture() ? sprite : nullptr;
}

} // namespace ads
