/*
 * Counts registrations per texture and, once a refresh has been asked for, lets tick add up frame
 * time until UpdateTexture goes over all registered textures. Add and Delete have to balance,
 * because the registry holds a texture until its count is down to zero.
 */
#include "app/TextureUpdateManager.h"

#include "app/Texture2DMutable.h"

void TextureUpdateManager::Add(eng::Texture2D* texture) {
    if (!texture) return;
    Registration& entry = registrations_[texture];
    if (!entry.texture) entry.texture = texture;
    entry.count += 1;
}

void TextureUpdateManager::Delete(eng::Texture2D* texture) {
    auto it = registrations_.find(texture);
    if (it == registrations_.end()) return;
    it->second.count -= 1;
    if (it->second.count > 0) return;
    // Has to come before the erase: the entry's reference keeps the texture alive while the cache
    // is asked to drop it.
    eng::TextureCache::instance().removeTexture(texture);
    registrations_.erase(it); // may free the texture
}

void TextureUpdateManager::Update() {
    updatePending_ = true;
    elapsed_ = 0;
}

void TextureUpdateManager::tick(float dt) {
    if (!updatePending_) return;
    elapsed_ += dt;
    if (elapsed_ >= 1.0f) UpdateTexture();
}

void TextureUpdateManager::UpdateTexture() {
    for (auto& [texture, entry] : registrations_) {
        texture->setAliasTexParameters();
        if (auto* editable = dynamic_cast<Texture2DMutable*>(texture)) editable->apply();
    }
    updatePending_ = false;
    elapsed_ = 0;
}

int TextureUpdateManager::RegistrationCount(eng::Texture2D* texture) const {
    auto it = registrations_.find(texture);
    return it == registrations_.end() ? 0 : it->second.count;
}
