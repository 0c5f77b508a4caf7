/*
 * Remembers which textures one object registered, with one entry per registration, so that the
 * destructor withdraws exactly those. The manager is looked up at each use instead of being
 * stored, so an object that outlives the application skips the calls to it.
 */
#include "app/TextureUpdateWrapper.h"

#include "app/GameAppBase.h"
#include "app/TextureUpdateManager.h"
#include <algorithm>

TextureUpdateWrapper::TextureUpdateWrapper() : app(GameAppBase::shared()) {}

TextureUpdateWrapper::~TextureUpdateWrapper() {
    if (TextureUpdateManager* m = manager())
        for (eng::Texture2D* texture : textures_) m->Delete(texture);
}

TextureUpdateManager* TextureUpdateWrapper::manager() const {
    GameAppBase* services = GameAppBase::current();
    return services ? services->GetTextureUpdateManager() : nullptr;
}

void TextureUpdateWrapper::AddUpdateNeedTexture(eng::Texture2D* texture) {
    if (!texture) return;
    texture->setAliasTexParameters();
    TextureUpdateManager* m = manager();
    if (!m) return; // no registry: nothing would keep the entry alive
    m->Add(texture);
    textures_.push_back(texture);
}

void TextureUpdateWrapper::DeleteUpdateNeedTexture(eng::Texture2D* texture) {
    // Finds a single entry, so a texture added twice needs two calls, or the destructor, to be
    // withdrawn fully.
    auto it = std::find(textures_.begin(), textures_.end(), texture);
    if (it == textures_.end()) return;
    if (TextureUpdateManager* m = manager()) m->Delete(texture);
    textures_.erase(it);
}
