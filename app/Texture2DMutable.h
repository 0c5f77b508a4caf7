#pragma once
// A texture whose RGBA pixels the game edits on the CPU (top row first) and uploads with apply().
// Rooms compose pictures from atlas pieces with Blt and a transparent colour.
#include "engine/render/Texture2D.h"
#include <optional>
#include <vector>

class Texture2DMutable : public eng::Texture2D {
public:
    // coordScale: caller coordinates to pixels; 0 means the director's content scale factor.
    explicit Texture2DMutable(float coordScale = 1);
    ~Texture2DMutable() override = default;

    // Loads a PNG (padded to power-of-two sides). False when it cannot be loaded.
    bool initWidhTextureFile(const std::string& name);
    // An empty picture of size x coordScale pixels.
    bool initRect(const eng::Size& size);
    bool initWithData(const void* rgba, int pixelsWide, int pixelsHigh,
                      const eng::Size& contentSize) override;

    eng::Color4B pixelAt(const eng::Vec2& point, bool inPixels = false) const;
    bool setPixelAt(const eng::Vec2& point, const eng::Color4B& colour, bool inPixels = false);
    // Copies sourceRect of source to destPoint, skipping pixels equal to transparent when given. The
    // source may be any texture (an atlas from the cache, read in pixels, needs no copy of its own); a
    // mutable one is read from its CPU copy, which may be ahead of its upload.
    void Blt(const eng::Texture2D* source, const eng::Rect& sourceRect, const eng::Vec2& destPoint,
             std::optional<eng::Color4B> transparent, bool inPixels = false);
    // Uploads the whole CPU copy.
    void apply();
    uint8_t* GetBuffer() { return pixels_.data(); }
    float coordScale() const { return coordScale_; }

private:
    bool inside(const eng::Vec2& p) const;
    std::vector<uint8_t> pixels_;
    float coordScale_ = 1;
};
