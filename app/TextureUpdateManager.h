#pragma once
// The registry of every texture the game draws. One second after a return to the foreground it puts
// nearest-neighbour filtering back on all of them and re-uploads the pixels of editable textures. A
// texture leaves the engine's texture cache when its last registration is withdrawn.
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include <map>

class TextureUpdateManager {
public:
    TextureUpdateManager() = default;
    virtual ~TextureUpdateManager() = default;

    void Add(eng::Texture2D* texture);
    void Delete(eng::Texture2D* texture);
    // Asks for a refresh one second from now (again from zero when one is already pending).
    void Update();
    void tick(float dt);
    void UpdateTexture();

    int RegistrationCount(eng::Texture2D* texture) const;
    size_t TextureCount() const { return registrations_.size(); }
    bool IsUpdatePending() const { return updatePending_; }

private:
    struct Registration {
        // Held so that a registered texture can never be freed under the registry.
        eng::RefPtr<eng::Texture2D> texture;
        int count = 0;
    };
    bool updatePending_ = false;
    float elapsed_ = 0;
    std::map<eng::Texture2D*, Registration> registrations_;
};
