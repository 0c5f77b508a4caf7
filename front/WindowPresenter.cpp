#include "front/WindowPresenter.h"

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
    shown_ = false;
    return true;
}

bool WindowPresenter::present(const SDL_Surface& frame, const SDL_Rect& screen) {
    const size_t rowBytes = size_t(frame.w) * frame.format->BytesPerPixel;
    const auto* pixels = static_cast<const uint8_t*>(frame.pixels);
    const bool sameScreen = std::memcmp(&screen, &lastScreen_, sizeof screen) == 0;
    if (shown_ && sameScreen && last_.size() == rowBytes * frame.h) {
        bool same = true;
        for (int y = 0; y < frame.h && same; ++y)
            same = std::memcmp(pixels + size_t(y) * frame.pitch, last_.data() + y * rowBytes, rowBytes) == 0;
        if (same) return false;
    }
    if (!ensureTexture(frame.w, frame.h, frame.format->format)) return false;
    last_.resize(rowBytes * frame.h);
    for (int y = 0; y < frame.h; ++y)
        std::memcpy(last_.data() + y * rowBytes, pixels + size_t(y) * frame.pitch, rowBytes);
    SDL_UpdateTexture(texture_, nullptr, last_.data(), int(rowBytes));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &screen);
    SDL_RenderPresent(renderer_);
    lastScreen_ = screen;
    shown_ = true;
    ++presents_;
    return true;
}

void WindowPresenter::handleDeviceReset() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureW_ = textureH_ = 0;
    shown_ = false;
}

} // namespace front
