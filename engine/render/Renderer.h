#pragma once
// Draws the design screen (320 x 480 GL points) with an SDL_Renderer: the window's, or a software one
// on an offscreen surface for headless runs. Both draw the same frame. Sprites are batched into one
// SDL_RenderGeometry call per texture run.
#include "engine/core/Geometry.h"
#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D;
class StretchedCopy;
class StretchedBlend;

class Renderer {
public:
    // The pixel order of device textures and of the software target: SDL's software renderer has
    // fast blitters for it, so sprites are blended without a per-pixel format conversion.
    static constexpr Uint32 kDeviceFormat = SDL_PIXELFORMAT_ARGB8888;
    // Opaque pictures at least this large (in square points) are copied without blending.
    static constexpr float kOpaqueCopyMinArea = 64 * 64;

    // Takes ownership of an SDL renderer. For a window the renderer scales the design screen to fit.
    static Renderer* createForWindow(SDL_Window* window, bool vsync);
    static Renderer* createSoftware(int width = 320, int height = 480);
    ~Renderer();

    // Drawing straight through SDL belongs outside beginFrame/endFrame: within a frame the engine's own
    // target may still owe its clear, which would cover it.
    SDL_Renderer* sdl() const { return renderer_; }
    const Size& designSize() const { return design_; }

    void beginFrame(const Color4B& clear);
    // Queues two triangles: the corners are GL points (bottom-left, bottom-right, top-left, top-right),
    // the source rectangle texture pixels with origin top-left.
    void addQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source, const Color4B& color,
                 bool flipX = false, bool flipY = false);
    // Solid colour quad (texture-less).
    void addColorQuad(const Vec2 corners[4], const Color4B& color);
    // Sends the queued triangles.
    void flush();
    // Sends the queued triangles with the batch texture's blending off (its pixels are all opaque).
    void flushWithoutBlending();
    void endFrame();

    // Writes the last frame as a PNG of the design size. False on failure.
    bool screenshot(const std::string& pngPath);
    // RGBA pixels of the design screen, top row first.
    std::vector<uint8_t> readPixels();

    // Test hook and SDL's device-reset path: every device texture is forgotten and made again.
    void loseContext();
    // Called when SDL reports its render targets or device were reset.
    void handleDeviceReset();

    // Draws since the last beginFrame: rectangle fills, and runs of one texture (geometry calls, and
    // the stretched blends drawn directly in between).
    int drawCalls() const { return drawCalls_; }
    bool isSoftware() const { return !window_; }
    // The software target's pixels (kDeviceFormat, design size); null for a window's renderer.
    const SDL_Surface* frameSurface() const { return surface_; }

private:
    Renderer(SDL_Renderer* r, SDL_Surface* surface, bool window);
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // software target, owned
    SDL_Texture* target_ = nullptr;  // window: the design-size target, scaled at present
    bool window_ = false;
    Size design_{320, 480};
    Texture2D* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Rect letterbox() const;
    // An upright quad on a software target drawn by the engine (only its visible part of it), with the
    // pixels SDL gives it. False when the quad goes to SDL as it is.
    bool addClippedQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source, const Color4B& color,
                        bool flipX, bool flipY);
    void emitQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source, const Vec2& uvTopLeft,
                  const Vec2& uvBottomRight, const Color4B& color);
    bool createTarget();
    // The frame's clear, unless something opaque already covered the whole screen.
    void applyClear();
    bool coversScreen(const SDL_Rect& rect) const;
    // Fills the part of `rect` on the engine's own target with an opaque colour.
    void fillOwnTarget(const SDL_Rect& rect, const Color4B& color);
    bool clearPending_ = false;
    Color4B clearColor_;
    int drawCalls_ = 0;
    std::unique_ptr<StretchedCopy> stretched_; // software renderers only
    std::unique_ptr<StretchedBlend> blend_;    // software renderers on their own surface only
    const Texture2D* runTexture_ = nullptr;    // the texture of the last call, for counting runs
};

} // namespace eng
