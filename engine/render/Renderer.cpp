#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/PngFile.h"
#include "engine/render/StretchedBlend.h"
#include "engine/render/StretchedCopy.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kDesignWidth = 320;
constexpr int kDesignHeight = 480;

// Edges along the axes with the picture's own orientation (mirroring allowed): bottom and top edges
// horizontal, left and right edges vertical.
bool isUprightRectangle(const Vec2 c[4]) {
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x;
}

bool onWholePoints(const Vec2 c[4]) {
    for (int i = 0; i < 4; ++i)
        if (c[i].x != std::floor(c[i].x) || c[i].y != std::floor(c[i].y)) return false;
    return true;
}

// `corners` as in addColorQuad, GL points on whole points; `height` turns them into SDL's y-down
// positions. Empty when the quad is.
SDL_Rect OpaqueRect(const Vec2 corners[4], float height) {
    const float left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
    const float top = height - std::max(corners[0].y, corners[2].y);
    const float bottom = height - std::min(corners[0].y, corners[2].y);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

void fillOpaqueRect(SDL_Renderer* renderer, const Vec2 corners[4], float height, const Color4B& color) {
    const SDL_Rect rect = OpaqueRect(corners, height);
    if (rect.w <= 0 || rect.h <= 0) return;
    // Opaque: replacing the pixels gives what blending at full alpha gives.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// A texture coordinate from which SDL's software renderer recovers exactly pixel `px` of `size` (it
// truncates coordinate x size, so the plain quotient can land a hair below).
float exactTexCoord(int px, int size) {
    float u = float(px) / float(size);
    while (int(u * float(size)) < px) u = std::nextafter(u, 2.0f);
    return u;
}

// One axis of an upright quad as SDL's software path reads it from the top-left and bottom-right
// vertices: the source run from their texture coordinates (truncated, then cut to the texture) and the
// destination run from their positions, each turned round when it runs backwards; the copy is mirrored
// when exactly one of them does.
StretchSpan ReadAxis(float uvFirst, float uvLast, int textureSize, float first, float last) {
    int src = int(uvFirst * float(textureSize));
    int srcLen = int(uvLast * float(textureSize) - float(src));
    bool mirrored = false;
    if (srcLen < 0) {
        mirrored = true;
        srcLen = -srcLen;
        src -= srcLen;
    }
    float dst = first, dstLen = last - first;
    if (dstLen < 0) {
        mirrored = !mirrored;
        dstLen = -dstLen;
        dst -= dstLen;
    }
    const int end = std::min(src + srcLen, textureSize);
    src = std::max(src, 0);
    return {src, end - src, int(dst), int(dstLen), mirrored};
}

} // namespace

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* surface, bool window)
    : renderer_(r), surface_(surface), window_(window) {
    if (surface_) design_ = Size(float(surface_->w), float(surface_->h));
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        stretched_ = std::make_unique<StretchedCopy>();
    if (surface_ && stretched_) blend_ = std::make_unique<StretchedBlend>();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
    // SDL frees every texture of the renderer with it: forget them first.
    Texture2D::dropDeviceTextures(this);
    stretched_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

Renderer* Renderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) {
        Log("Renderer: no accelerated renderer (%s), using the software one", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        Log("Renderer: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    auto* renderer = new Renderer(r, nullptr, true);
    if (!renderer->createTarget()) {
        // No render targets: let SDL scale the design screen, whole pixels when the window allows.
        SDL_RenderSetLogicalSize(r, kDesignWidth, kDesignHeight);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        SDL_RenderSetIntegerScale(r, (w >= kDesignWidth && h >= kDesignHeight) ? SDL_TRUE : SDL_FALSE);
    }
    return renderer;
}

Renderer* Renderer::createSoftware(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kDeviceFormat);
    if (!surface) {
        Log("Renderer: cannot create a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        Log("Renderer: cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return new Renderer(r, surface, false);
}

bool Renderer::createTarget() {
    if (target_) SDL_DestroyTexture(target_);
    target_ =
        SDL_CreateTexture(renderer_, kDeviceFormat, SDL_TEXTUREACCESS_TARGET, kDesignWidth, kDesignHeight);
    if (!target_) return false;
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    return true;
}

SDL_Rect Renderer::letterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float fit = std::min(float(w) / kDesignWidth, float(h) / kDesignHeight);
    // Whole multiples keep pixel art sharp; only a window smaller than the design screen shrinks it.
    const float scale = fit >= 1.0f ? float(int(fit)) : fit;
    SDL_Rect dest;
    dest.w = std::max(1, int(kDesignWidth * scale));
    dest.h = std::max(1, int(kDesignHeight * scale));
    dest.x = (w - dest.w) / 2;
    dest.y = (h - dest.h) / 2;
    return dest;
}

void Renderer::beginFrame(const Color4B& clear) {
    drawCalls_ = 0;
    runTexture_ = nullptr;
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    // On the engine's own target the clear waits for the first drawing: a picture or colour layer
    // that covers the whole screen opaquely replaces it (filling the screen twice costs, and SDL's
    // fill bypasses the cache the next drawing reads).
    clearPending_ = blend_ != nullptr;
    clearColor_ = clear;
    if (!clearPending_) SDL_RenderClear(renderer_);
}

void Renderer::applyClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    fillOwnTarget({0, 0, surface_->w, surface_->h}, clearColor_);
}

static_assert(Renderer::kDeviceFormat == SDL_PIXELFORMAT_ARGB8888, "the own target is filled as ARGB words");

void Renderer::fillOwnTarget(const SDL_Rect& rect, const Color4B& color) {
    // SDL's fill streams past the cache, which the drawing that follows then reads back from memory.
    SDL_RenderFlush(renderer_); // SDL's queued drawing lands first
    SDL_Rect visible;
    const SDL_Rect screen{0, 0, surface_->w, surface_->h};
    if (!SDL_IntersectRect(&rect, &screen, &visible)) return;
    const uint32_t word =
        (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
    auto* base = static_cast<uint8_t*>(surface_->pixels);
    for (int y = visible.y; y < visible.y + visible.h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(surface_->pitch)) + visible.x,
                    visible.w, word);
}

bool Renderer::coversScreen(const SDL_Rect& rect) const {
    return rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= int(design_.width) &&
           rect.y + rect.h >= int(design_.height);
}

void Renderer::addQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source, const Color4B& color,
                       bool flipX, bool flipY) {
    if (!texture) {
        addColorQuad(corners, color);
        return;
    }
    if (texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    if (isUprightRectangle(corners) && addClippedQuad(texture, corners, source, color, flipX, flipY)) return;
    const float tw = float(texture->getPixelsWide());
    const float th = float(texture->getPixelsHigh());
    float u0 = source.getMinX() / tw, u1 = source.getMaxX() / tw;
    float vTop = source.getMinY() / th, vBottom = source.getMaxY() / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    emitQuad(texture, corners, source, {u0, vTop}, {u1, vBottom}, color);
}

bool Renderer::addClippedQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source,
                              const Color4B& color, bool flipX, bool flipY) {
    // Only the software path is matched, and stretches only with nearest sampling.
    if (!stretched_) return false;
    // The rectangle as SDL's software path reads it: the top-left and bottom-right vertices in SDL's
    // y-down positions and their texture coordinates.
    const float h = design_.height;
    const int tw = texture->getPixelsWide(), th = texture->getPixelsHigh();
    const float uMin = source.getMinX() / float(tw), uMax = source.getMaxX() / float(tw);
    const float vMin = source.getMinY() / float(th), vMax = source.getMaxY() / float(th);
    const StretchSpan spanX =
        ReadAxis(flipX ? uMax : uMin, flipX ? uMin : uMax, tw, corners[2].x, corners[1].x);
    const StretchSpan spanY =
        ReadAxis(flipY ? vMax : vMin, flipY ? vMin : vMax, th, h - corners[2].y, h - corners[1].y);
    const int sw = spanX.srcLen, sh = spanY.srcLen;
    const bool mirrored = spanX.mirrored || spanY.mirrored;
    const int screenW = int(design_.width), screenH = int(design_.height);
    const bool inside = spanX.dst >= 0 && spanY.dst >= 0 && spanX.dst + spanX.dstLen <= screenW &&
                        spanY.dst + spanY.dstLen <= screenH;
    const bool stretched = sw != spanX.dstLen || sh != spanY.dstLen;
    if (sw <= 0 || sh <= 0 || spanX.dstLen <= 0 || spanY.dstLen <= 0) return false;
    // SDL mirrors through its turning code, smooth pictures with a filter of their own.
    if ((stretched || mirrored) && !texture->isAliased()) return false;
    // Off the screen entirely: SDL draws nothing either.
    if (spanX.dst >= screenW || spanY.dst >= screenH || spanX.dst + spanX.dstLen <= 0 ||
        spanY.dst + spanY.dstLen <= 0)
        return true;
    const bool untinted = color == Color4B{255, 255, 255, 255};
    if (blend_) {
        // Large pictures ask whether they are opaque (the answer is kept): they then replace what is
        // under them, the clear included.
        const bool covers = coversScreen({spanX.dst, spanY.dst, spanX.dstLen, spanY.dstLen});
        const bool opaque =
            (covers || float(sw) * float(sh) >= kOpaqueCopyMinArea) &&
            texture->isRegionOpaque(Rect(float(spanX.src), float(spanY.src), float(sw), float(sh)));
        if (covers && opaque && color.a == 255) clearPending_ = false;
        // SDL blits an untinted picture at its own size with a rule of its own, and an untinted stretch
        // cut by the edges or mirrored too (from a scratch it stretches or turns it into); the rest goes
        // through its generic blender.
        const BlendRule rule =
            untinted && (!stretched || !inside || mirrored) ? BlendRule::Blit : BlendRule::Generic;
        flush();
        applyClear();
        SDL_RenderFlush(renderer_); // SDL's queued drawing lands first
        blend_->draw(*surface_, *texture, spanX, spanY, color, rule, opaque);
        // Counted like the geometry it replaces: once per run of a texture.
        if (runTexture_ != texture) ++drawCalls_;
        runTexture_ = texture;
        return true;
    }
    // A window's software renderer: only the untinted stretch cut by the edges goes its own way.
    if (!stretched || inside || !untinted || mirrored) return false;

    SDL_Texture* device = texture->deviceTexture(*this);
    if (!device) return true;
    SDL_Rect visible;
    SDL_Texture* scratch = stretched_->render(renderer_, screenW, screenH, *texture, spanX, spanY, visible);
    if (!scratch) return true; // nothing of it on screen
    flush();
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const float x0 = float(visible.x), x1 = float(visible.x + visible.w);
    const float y0 = float(visible.y), y1 = float(visible.y + visible.h);
    const float su0 = exactTexCoord(visible.x, screenW), su1 = exactTexCoord(visible.x + visible.w, screenW);
    const float sv0 = exactTexCoord(visible.y, screenH), sv1 = exactTexCoord(visible.y + visible.h, screenH);
    // The engine's corner order, so that the second triangle holds the top-left corner SDL looks for.
    const SDL_Vertex quad[4] = {{{x0, y1}, c, {su0, sv1}},
                                {{x1, y1}, c, {su1, sv1}},
                                {{x0, y0}, c, {su0, sv0}},
                                {{x1, y0}, c, {su1, sv0}}};
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, scratch, quad, 4, indices, 6);
    ++drawCalls_;
    runTexture_ = nullptr;
    return true;
}

void Renderer::emitQuad(Texture2D* texture, const Vec2 corners[4], const Rect& source, const Vec2& uvTopLeft,
                        const Vec2& uvBottomRight, const Color4B& color) {
    // A large untinted picture with no see-through pixel (room and title backgrounds) is copied
    // without blending: the same pixels, at a fraction of the software renderer's cost.
    const bool copyOpaque =
        color == Color4B{255, 255, 255, 255} && isUprightRectangle(corners) &&
        std::fabs((corners[1].x - corners[0].x) * (corners[2].y - corners[0].y)) >= kOpaqueCopyMinArea &&
        texture->isRegionOpaque(source);
    if (copyOpaque) flush();
    if (!vertices_.empty() && batchTexture_ != texture) flush();
    batchTexture_ = texture;

    const float u0 = uvTopLeft.x, u1 = uvBottomRight.x;
    const float vTop = uvTopLeft.y, vBottom = uvBottomRight.y;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const float h = design_.height;
    const int base = int(vertices_.size());
    // GL corners (y up) become SDL positions (y down).
    const SDL_Vertex bl{{corners[0].x, h - corners[0].y}, c, {u0, vBottom}};
    const SDL_Vertex br{{corners[1].x, h - corners[1].y}, c, {u1, vBottom}};
    const SDL_Vertex tl{{corners[2].x, h - corners[2].y}, c, {u0, vTop}};
    const SDL_Vertex tr{{corners[3].x, h - corners[3].y}, c, {u1, vTop}};
    if (isUprightRectangle(corners)) {
        // Two triangles sharing the diagonal, which the software renderer draws as one rectangle.
        vertices_.insert(vertices_.end(), {bl, br, tl, tr});
        const int quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
        indices_.insert(indices_.end(), quad, quad + 6);
        if (copyOpaque) flushWithoutBlending();
    } else {
        // Turned a quarter (or any angle): the rectangle shortcut would read the picture unturned, so
        // the triangles share no vertex and are drawn as triangles.
        vertices_.insert(vertices_.end(), {bl, br, tl, tl, br, tr});
        for (int i = 0; i < 6; ++i) indices_.push_back(base + i);
    }
}

void Renderer::addColorQuad(const Vec2 corners[4], const Color4B& color) {
    // An opaque rectangle on whole points covers exactly the pixels the two triangles would, and a
    // plain fill of it is far cheaper than rasterising them (the full-screen colour layers).
    if (color.a == 255 && isUprightRectangle(corners) && onWholePoints(corners)) {
        flush();
        const SDL_Rect rect = OpaqueRect(corners, design_.height);
        if (coversScreen(rect))
            clearPending_ = false;
        else
            applyClear();
        if (blend_)
            fillOwnTarget(rect, color);
        else
            fillOpaqueRect(renderer_, corners, design_.height, color);
        ++drawCalls_; // counted like the geometry call it replaces
        runTexture_ = nullptr;
        return;
    }
    if (!vertices_.empty() && batchTexture_ != nullptr) flush();
    batchTexture_ = nullptr;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const float h = design_.height;
    const int base = int(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({{corners[i].x, h - corners[i].y}, c, {0, 0}});
    const int quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    SDL_Texture* device = nullptr;
    bool drawable = true;
    if (batchTexture_) {
        device = batchTexture_->deviceTexture(*this);
        drawable = device != nullptr;
    }
    if (drawable) {
        applyClear();
        SDL_RenderGeometry(renderer_, device, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
        // A run of one texture counts once, however often direct blends cut it.
        if (!batchTexture_ || batchTexture_ != runTexture_) ++drawCalls_;
        runTexture_ = batchTexture_;
    }
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
}

void Renderer::flushWithoutBlending() {
    SDL_Texture* device = batchTexture_ ? batchTexture_->deviceTexture(*this) : nullptr;
    if (!device) {
        flush();
        return;
    }
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_NONE);
    flush();
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
}

void Renderer::endFrame() {
    flush();
    applyClear();
    if (window_ && target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect dest = letterbox();
        SDL_RenderCopy(renderer_, target_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
}

std::vector<uint8_t> Renderer::readPixels() {
    flush();
    applyClear();
    const int w = int(design_.width), h = int(design_.height);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0);
    if (!window_ || target_) {
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        if (target_) SDL_SetRenderTarget(renderer_, target_);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
            Log("Renderer: cannot read pixels: %s", SDL_GetError());
        if (target_) SDL_SetRenderTarget(renderer_, previous);
        return pixels;
    }
    // Logical-size mode: read the scaled screen and sample it back to the design size.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ow <= 0 || oh <= 0) return pixels;
    std::vector<uint8_t> full(size_t(ow) * size_t(oh) * 4, 0);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, full.data(), ow * 4);
    SDL_RenderSetLogicalSize(renderer_, w, h);
    const float left = viewport.x * sx, top = viewport.y * sy;
    for (int y = 0; y < h; ++y) {
        const int oy = std::clamp(int(top + (y + 0.5f) * sy), 0, oh - 1);
        for (int x = 0; x < w; ++x) {
            const int ox = std::clamp(int(left + (x + 0.5f) * sx), 0, ow - 1);
            std::copy_n(&full[(size_t(oy) * ow + ox) * 4], 4, &pixels[(size_t(y) * w + x) * 4]);
        }
    }
    return pixels;
}

bool Renderer::screenshot(const std::string& pngPath) {
    std::vector<uint8_t> pixels = readPixels();
    const int w = int(design_.width), h = int(design_.height);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log("Renderer: cannot wrap the screenshot: %s", SDL_GetError());
        return false;
    }
    std::string error;
    const bool ok = WritePicturePng(surface, pngPath, error);
    if (!ok) Log("Renderer: cannot write \"%s\": %s", pngPath.c_str(), error.c_str());
    SDL_FreeSurface(surface);
    return ok;
}

void Renderer::loseContext() {
    handleDeviceReset();
}

void Renderer::handleDeviceReset() {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    Texture2D::dropDeviceTextures(this);
    if (stretched_) stretched_->drop();
    TextureCache::instance().reloadAllTextures();
    if (window_ && target_ && !createTarget()) {
        Log("Renderer: lost the design-size target: %s", SDL_GetError());
        SDL_RenderSetLogicalSize(renderer_, kDesignWidth, kDesignHeight);
    }
}

} // namespace eng
