#pragma once
// A picture the renderer can draw. The texture keeps its RGBA pixels in memory (top row first), so it
// can be re-uploaded after the renderer lost its device textures, and so tools can ask whether a region
// is fully transparent. Filtering is per texture: aliased (nearest) or smooth.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct SDL_Texture;

namespace eng {

class Renderer;

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // Loads a PNG (any format, converted to RGBA). False with one log line on failure. A PNG is only
    // sized from its header here and decoded when its pixels are first needed (drawn or read), so a
    // picture that is never shown costs no decoding.
    bool initWithFile(const std::string& fullPath);
    // RGBA 8888, pixelsWide x pixelsHigh, top row first; the content size may be smaller.
    virtual bool initWithData(const void* rgba, int pixelsWide, int pixelsHigh, const Size& contentSize);

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    const Size& getContentSize() const { return contentSize_; }
    const std::string& getPath() const { return path_; }

    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    bool isAliased() const { return aliased_; }

    // Replaces the whole pixel store and uploads it on the next draw.
    void updatePixels(const void* rgba);
    const std::vector<uint8_t>& pixels() const {
        decodeIfPending();
        return pixels_;
    }
    // True when every pixel of the rectangle (texture pixels, origin top-left) has alpha 0.
    bool isRegionTransparent(const Rect& pixelRect) const;
    // True when every pixel of the rectangle has alpha 255 (answers are kept until the pixels change).
    bool isRegionOpaque(const Rect& pixelRect) const;

    // Reloads from the file, when the texture came from one.
    bool reloadFromFile();

    // The renderer's device texture, created or refreshed on demand.
    SDL_Texture* deviceTexture(Renderer& renderer);
    // Forgets the device texture (the renderer lost it); it is made again on the next draw.
    void dropDeviceTexture();
    bool hasDeviceTexture() const { return device_ != nullptr; }

    // Every texture alive, cached or not (textures made from data are not in the cache, yet they
    // must forget their device textures when the renderer loses them).
    static void forEachLive(const std::function<void(Texture2D*)>& fn);
    // Drops the device textures that belong to `owner` (every device texture when owner is null).
    static void dropDeviceTextures(const Renderer* owner = nullptr);

private:
    // Decodes the file named at initWithFile, once; a file that fails then leaves no pixels.
    void decodeIfPending() const;

    mutable std::vector<uint8_t> pixels_;
    mutable bool decodePending_ = false;
    mutable std::map<std::array<int, 4>, bool> opaqueRegions_;
    int pixelsWide_ = 0, pixelsHigh_ = 0;
    Size contentSize_;
    std::string path_;
    bool aliased_ = false;
    SDL_Texture* device_ = nullptr;
    Renderer* deviceOwner_ = nullptr;
    bool dirty_ = true;
    bool scaleModeDirty_ = true;
};

// Textures by file name. Lookups resolve the name through FileUtils.
class TextureCache {
public:
    static TextureCache& instance();
    // The cached texture of the file, loading it on first use. Null (one log line) when unreadable.
    Texture2D* addImage(const std::string& file);
    Texture2D* textureForKey(const std::string& file) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    // After a context loss: every cached texture reloads its file.
    void reloadAllTextures();
    size_t count() const { return textures_.size(); }
    void forEach(const std::function<void(Texture2D*)>& fn) const;

private:
    std::vector<std::pair<std::string, RefPtr<Texture2D>>> textures_;
};

} // namespace eng
