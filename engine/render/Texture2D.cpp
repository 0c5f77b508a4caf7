/*
 * Holds pictures as RGBA bytes in memory and builds the SDL texture from them when a renderer
 * first asks for it. A PNG is opened for its size alone and decoded when its pixels are first
 * needed. Changes to pixels or filtering only set flags, which deviceTexture() settles on its next
 * call, so a device texture can be dropped at any time and made again from memory. The cache at
 * the end shares one texture per resolved path and holds a reference to each.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// The largest side we accept; bigger pictures are corrupt files or mistakes.
constexpr int kMaxSide = kMaxPictureSide;

// Never destroyed: textures may die during static destruction, after a local static would have.
std::vector<Texture2D*>& liveTextures() {
    static auto* live = new std::vector<Texture2D*>();
    return *live;
}

// Reads a picture file into RGBA bytes (R, G, B, A in memory, top row first).
bool loadRgba(const std::string& path, std::vector<uint8_t>& out, int& wide, int& high) {
    std::string error;
    if (ReadPictureRgba(path, out, wide, high, error)) return true;
    Log("Texture2D: cannot load \"%s\": %s", path.c_str(), error.c_str());
    return false;
}

} // namespace

// The list holds plain pointers and keeps nothing alive; the destructor takes the entry out again.
Texture2D::Texture2D() {
    liveTextures().push_back(this);
}

Texture2D::~Texture2D() {
    dropDeviceTexture();
    auto& live = liveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Texture2D::forEachLive(const std::function<void(Texture2D*)>& fn) {
    // A copy, so the callback may create or destroy textures.
    std::vector<Texture2D*> live = liveTextures();
    for (Texture2D* t : live) fn(t);
}

// A null owner drops them all. This has to run before a renderer is destroyed, because
// SDL_DestroyRenderer frees its textures and the handles kept here would dangle. Dropping does not
// alter the live list, so it is walked without a copy.
void Texture2D::dropDeviceTextures(const Renderer* owner) {
    for (Texture2D* t : liveTextures()) {
        if (!owner || t->deviceOwner_ == owner) t->dropDeviceTexture();
    }
}

bool Texture2D::initWithFile(const std::string& fullPath) {
    std::vector<uint8_t> pixels;
    int wide = 0, high = 0;
    std::string error;
    // Everything is read into locals first, so a failed load leaves the texture as it was.
    const PictureKind kind = ReadPngSize(fullPath, wide, high, error);
    if (kind == PictureKind::Unreadable) {
        Log("Texture2D: cannot load \"%s\": %s", fullPath.c_str(), error.c_str());
        return false;
    }
    if (kind == PictureKind::Other && !loadRgba(fullPath, pixels, wide, high)) return false;
    // For a PNG this leaves pixels_ empty, and decodePending_ tells every reader of the pixels to
    // call decodeIfPending() first. Other formats were decoded in full just above.
    pixels_ = std::move(pixels);
    decodePending_ = kind == PictureKind::Png;
    pixelsWide_ = wide;
    pixelsHigh_ = high;
    contentSize_ = Size(float(wide), float(high));
    path_ = fullPath;
    dirty_ = true;
    opaqueRegions_.clear();
    return true;
}

// Copies the bytes, so the caller keeps its buffer, which must hold pixelsWide * pixelsHigh * 4 of
// them. The content size is given separately and need not equal the pixel size. Without a path,
// reloadFromFile() has nothing to read and returns false.
bool Texture2D::initWithData(const void* rgba, int pixelsWide, int pixelsHigh, const Size& contentSize) {
    if (!rgba || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide) {
        Log("Texture2D: refusing pixel data of %dx%d", pixelsWide, pixelsHigh);
        return false;
    }
    const size_t bytes = size_t(pixelsWide) * size_t(pixelsHigh) * 4;
    pixels_.assign(static_cast<const uint8_t*>(rgba), static_cast<const uint8_t*>(rgba) + bytes);
    decodePending_ = false;
    // Compared before the new size is stored: an SDL texture cannot be resized, while one of the
    // same size is kept and only uploaded again.
    if (pixelsWide != pixelsWide_ || pixelsHigh != pixelsHigh_) dropDeviceTexture();
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    contentSize_ = contentSize;
    path_.clear();
    dirty_ = true;
    opaqueRegions_.clear();
    return true;
}

// The flag is set only on a real change, and SDL hears of it at the next deviceTexture(), so no
// renderer is needed here.
void Texture2D::setAliasTexParameters() {
    if (!aliased_) scaleModeDirty_ = true;
    aliased_ = true;
}

void Texture2D::setAntiAliasTexParameters() {
    if (aliased_) scaleModeDirty_ = true;
    aliased_ = false;
}

void Texture2D::decodeIfPending() const {
    if (!decodePending_) return;
    // Cleared before reading, so a file that fails to decode is tried and logged once, not on
    // every access.
    decodePending_ = false;
    std::vector<uint8_t> pixels;
    int wide = 0, high = 0;
    const bool read = loadRgba(path_, pixels, wide, high);
    if (read && (wide != pixelsWide_ || high != pixelsHigh_))
        Log("Texture2D: \"%s\" changed size since it was opened", path_.c_str());
    // The size may already have been handed out, so it never changes here. A failed 8 x 8 picture
    // becomes 256 zero bytes.
    if (read && wide == pixelsWide_ && high == pixelsHigh_)
        pixels_ = std::move(pixels);
    else // what draws and reads it sees the size it was opened with, all transparent
        pixels_.assign(size_t(pixelsWide_) * size_t(pixelsHigh_) * 4, 0);
}

void Texture2D::updatePixels(const void* rgba) {
    // Decoding first gives pixels_ its full size, which sets how much is copied, and stops a later
    // decode from overwriting the new bytes. `rgba` must hold at least that many.
    decodeIfPending();
    if (!rgba || pixels_.empty()) return;
    std::memcpy(pixels_.data(), rgba, pixels_.size());
    dirty_ = true;
    opaqueRegions_.clear();
}

// The rectangle is rounded outwards: x from 1.5 to 2.5 tests columns 1 and 2. An empty region, or
// one wholly outside, counts as transparent.
bool Texture2D::isRegionTransparent(const Rect& pixelRect) const {
    decodeIfPending();
    // Pixels outside the texture count as transparent.
    const int x0 = std::max(0, int(std::floor(pixelRect.getMinX())));
    const int y0 = std::max(0, int(std::floor(pixelRect.getMinY())));
    const int x1 = std::min(pixelsWide_, int(std::ceil(pixelRect.getMaxX())));
    const int y1 = std::min(pixelsHigh_, int(std::ceil(pixelRect.getMaxY())));
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = pixels_.data() + (size_t(y) * size_t(pixelsWide_)) * 4;
        for (int x = x0; x < x1; ++x) {
            if (row[size_t(x) * 4 + 3] != 0) return false;
        }
    }
    return true;
}

// Stricter than isRegionTransparent(): an empty region, or one reaching past the picture, is not
// opaque, and a single alpha of 254 is enough to fail.
bool Texture2D::isRegionOpaque(const Rect& pixelRect) const {
    decodeIfPending();
    const int x0 = int(std::floor(pixelRect.getMinX())), y0 = int(std::floor(pixelRect.getMinY()));
    const int x1 = int(std::ceil(pixelRect.getMaxX())), y1 = int(std::ceil(pixelRect.getMaxY()));
    if (x0 < 0 || y0 < 0 || x1 > pixelsWide_ || y1 > pixelsHigh_ || x0 >= x1 || y0 >= y1) return false;
    // Keyed by the rounded corners, so fractional rectangles covering the same pixels share one
    // scan. Code that replaces pixels_ must clear this map, or old answers survive.
    const std::array<int, 4> key{x0, y0, x1, y1};
    auto found = opaqueRegions_.find(key);
    if (found != opaqueRegions_.end()) return found->second;
    bool opaque = true;
    for (int y = y0; y < y1 && opaque; ++y) {
        const uint8_t* row = pixels_.data() + (size_t(y) * size_t(pixelsWide_)) * 4;
        for (int x = x0; x < x1; ++x) {
            if (row[size_t(x) * 4 + 3] != 255) {
                opaque = false;
                break;
            }
        }
    }
    opaqueRegions_.emplace(key, opaque);
    return opaque;
}

// Decodes at once, even for a PNG, and sets the content size back to the pixel size.
// updatePixels() keeps the path, so a reload replaces its changes with the file's picture.
bool Texture2D::reloadFromFile() {
    if (path_.empty()) return false;
    std::vector<uint8_t> pixels;
    int wide = 0, high = 0;
    if (!loadRgba(path_, pixels, wide, high)) return false; // keeps the pixels it had
    if (wide != pixelsWide_ || high != pixelsHigh_) dropDeviceTexture();
    pixels_ = std::move(pixels);
    decodePending_ = false;
    pixelsWide_ = wide;
    pixelsHigh_ = high;
    contentSize_ = Size(float(wide), float(high));
    dirty_ = true;
    opaqueRegions_.clear();
    return true;
}

// The order matters: pixels are decoded first, then the texture is made if needed, then filtering
// and pixels are brought up to date. The result stays owned by this object and is valid until
// dropDeviceTexture().
SDL_Texture* Texture2D::deviceTexture(Renderer& renderer) {
    decodeIfPending();
    if (pixels_.empty()) return nullptr;
    // An SDL texture works only with the renderer that created it, so using one picture with two
    // renderers in turn remakes it at each switch.
    if (device_ && deviceOwner_ != &renderer) dropDeviceTexture();
    if (!device_) {
        device_ = SDL_CreateTexture(renderer.sdl(), Renderer::kDeviceFormat, SDL_TEXTUREACCESS_STATIC,
                                    pixelsWide_, pixelsHigh_);
        if (!device_) {
            Log("Texture2D: cannot create a %dx%d device texture: %s", pixelsWide_, pixelsHigh_,
                SDL_GetError());
            return nullptr;
        }
        deviceOwner_ = &renderer;
        SDL_SetTextureBlendMode(device_, SDL_BLENDMODE_BLEND);
        // A fresh SDL texture has undefined pixels and the default filtering, so both steps below
        // must run.
        dirty_ = true;
        opaqueRegions_.clear();
        scaleModeDirty_ = true;
    }
    if (scaleModeDirty_) {
        SDL_SetTextureScaleMode(device_, aliased_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        scaleModeDirty_ = false;
    }
    if (dirty_) {
        // The device keeps the renderer's own pixel order, so drawing blits without converting. A strip
        // of rows at a time: converting an atlas whole would hold a second copy of it for the moment.
        constexpr size_t kStripBytes = 256 * 1024;
        const int pitch = pixelsWide_ * 4;
        // At 1024 pixels wide the pitch is 4096 and a strip holds 64 rows, so a picture 100 rows
        // high goes up as 64 and 36. A small picture fits in one strip, and the lower bound of 1
        // covers a row longer than the strip size.
        const int rowsPerStrip = std::clamp(int(kStripBytes / size_t(pitch)), 1, pixelsHigh_);
        std::vector<uint8_t> converted(size_t(rowsPerStrip) * size_t(pitch));
        for (int y = 0; y < pixelsHigh_; y += rowsPerStrip) {
            const SDL_Rect strip{0, y, pixelsWide_, std::min(rowsPerStrip, pixelsHigh_ - y)};
            SDL_ConvertPixels(strip.w, strip.h, SDL_PIXELFORMAT_RGBA32,
                              pixels_.data() + size_t(y) * size_t(pitch), pitch, Renderer::kDeviceFormat,
                              converted.data(), pitch);
            SDL_UpdateTexture(device_, &strip, converted.data(), pitch);
        }
        dirty_ = false;
    }
    return device_;
}

void Texture2D::dropDeviceTexture() {
    // The handle stays valid after a device reset, so destroying it is safe and frees SDL's copy.
    if (device_) SDL_DestroyTexture(device_);
    device_ = nullptr;
    deviceOwner_ = nullptr;
    // The next deviceTexture() starts from scratch, using the bytes still in memory and not the
    // file.
    dirty_ = true;
    opaqueRegions_.clear();
    scaleModeDirty_ = true;
}

// --- TextureCache ---

TextureCache& TextureCache::instance() {
    // Never destroyed, so no texture outlives SDL at exit by being freed after SDL_Quit.
    static auto* cache = new TextureCache();
    return *cache;
}

// Names that resolve to the same full path share one texture. The returned pointer is borrowed
// from the cache's reference. A failed load is not stored, so the next call tries the file again.
Texture2D* TextureCache::addImage(const std::string& file) {
    const std::string key = FileUtils::instance().fullPathForFilename(file);
    for (auto& [name, texture] : textures_) {
        if (name == key) return texture.get();
    }
    RefPtr<Texture2D> texture = adopt(new Texture2D());
    if (!texture->initWithFile(key)) return nullptr;
    textures_.emplace_back(key, texture);
    return texture.get();
}

// A pure lookup: it loads nothing and returns null for a picture not yet added.
Texture2D* TextureCache::textureForKey(const std::string& file) const {
    const std::string key = FileUtils::instance().fullPathForFilename(file);
    for (auto& [name, texture] : textures_) {
        if (name == key) return texture.get();
    }
    return nullptr;
}

// Only the cache's reference goes; a texture still held elsewhere lives on, and a later addImage()
// of its path makes a separate one.
void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                   [texture](const auto& entry) { return entry.second.get() == texture; }),
                    textures_.end());
}

void TextureCache::removeTextureForKey(const std::string& file) {
    const std::string key = FileUtils::instance().fullPathForFilename(file);
    textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                   [&key](const auto& entry) { return entry.first == key; }),
                    textures_.end());
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

// The same objects are refilled, so pointers to them stay valid.
void TextureCache::reloadAllTextures() {
    // Filtering stays as it was: a reloaded picture keeps its nearest or smooth setting.
    auto entries = textures_;
    for (auto& [name, texture] : entries) {
        // Dropped whether or not the reload works: if the file cannot be read, the old pixels are
        // uploaded again.
        texture->dropDeviceTexture();
        texture->reloadFromFile();
    }
}

void TextureCache::forEach(const std::function<void(Texture2D*)>& fn) const {
    // The copied references keep each texture alive and the loop valid even if `fn` adds to or
    // removes from the cache.
    auto entries = textures_;
    for (auto& [name, texture] : entries) fn(texture.get());
}

} // namespace eng
