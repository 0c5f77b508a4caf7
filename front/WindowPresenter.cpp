#include "front/WindowPresenter.h"

#include <cstdint>
#include <cstring>

namespace front {

std::unique_ptr<WindowPresenter> WindowPresenter::create(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return nullptr;
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(r));
}

WindowPresenter::~WindowPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::outputSize(int& width, int& height) const {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
}

bool WindowPresenter::ensureTexture(int width, int height, Uint32 format) {
    if (texture_ && textureW_ == width && textureH_ == height) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return false;
    // Whole-pixel blocks: the letterbox's factor is whole wherever the window is at least 320 x 480.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureW_ = width;
    textureH_ = height;
    // A new texture holds nothing yet.
    shown_.forget();
    redraw_ = true;
    return true;
}

bool WindowPresenter::present(const SDL_Surface& frame, const SDL_Rect& screen) {
    if (!ensureTexture(frame.w, frame.h, frame.format->format)) return false;
    const SDL_Rect changed = shown_.take(frame);
    if (std::memcmp(&screen, &lastScreen_, sizeof screen) != 0) redraw_ = true;
    if (changed.w == 0 && !redraw_) return false;
    if (changed.w > 0) {
        const size_t offset =
            size_t(changed.y) * size_t(frame.pitch) + size_t(changed.x) * frame.format->BytesPerPixel;
        SDL_UpdateTexture(texture_, &changed, static_cast<const uint8_t*>(frame.pixels) + offset,
                          frame.pitch);
        uploadedPixels_ += (long long)changed.w * changed.h;
    }
    if (redraw_) {
        int ow = 0, oh = 0;
        outputSize(ow, oh);
        covers_ = screen.x <= 0 && screen.y <= 0 && screen.x + screen.w >= ow && screen.y + screen.h >= oh;
    }
    // The window's buffer does not keep the last picture (a page's canvas never does): all of it again,
    // the black borders too where there are any (the page's canvas is the screen alone).
    if (!covers_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &screen);
    SDL_RenderPresent(renderer_);
    lastScreen_ = screen;
    redraw_ = false;
    ++presents_;
    return true;
}

void WindowPresenter::handleDeviceReset() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureW_ = textureH_ = 0;
    shown_.forget();
    redraw_ = true;
}

} // namespace front
