#pragma once
// An object's own share of the texture registry: what it registered, withdrawn when it goes.
#include <vector>

namespace eng {
class Texture2D;
}
class GameAppBase;
class TextureUpdateManager;

class TextureUpdateWrapper {
public:
    TextureUpdateWrapper();
    virtual ~TextureUpdateWrapper();
    TextureUpdateWrapper(const TextureUpdateWrapper&) = delete;
    TextureUpdateWrapper& operator=(const TextureUpdateWrapper&) = delete;

    // Sets nearest filtering at once and registers the texture (a texture may be added more than once).
    void AddUpdateNeedTexture(eng::Texture2D* texture);
    // Withdraws the first registration of the texture made by this object; others' are untouched.
    void DeleteUpdateNeedTexture(eng::Texture2D* texture);

protected:
    // The application, taken at construction (null when there is none, as in some tests).
    GameAppBase* app = nullptr;

private:
    TextureUpdateManager* manager() const;
    std::vector<eng::Texture2D*> textures_;
};
