#pragma once
// Shows frames drawn off screen in the game's window (the desktop's, or the page's canvas). The game draws
// its 320 x 480 screen with the software renderer (the same pixels as a headless run); the presenter copies a
// frame to the window only when its pixels changed since the last one shown, scaled once by the letterbox's
// factor, and uploads only the rectangle of pixels that changed. An idle screen then costs a comparison per
// frame instead of a scale and a present, which matters most where the window's GL is itself drawn in
// software; a moving sprite costs its own rectangle's upload, not the screen's. The page's presenter
// (WindowPresenter.web.cpp) puts that rectangle straight into its canvas's 2D context, which keeps the
// rest: no GL draws the whole screen again for it.
#include "front/ShownFrame.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace front {

class WindowPresenter {
public:
    // A renderer for the window: accelerated with vsync where there is one, else SDL's software one.
    static std::unique_ptr<WindowPresenter> create(SDL_Window* window);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // The window's size in output pixels (larger than its size in points on high-density screens).
    void outputSize(int& width, int& height) const;
    // Shows `frame` (design size, the software renderer's format) at `screen`, output pixels; borders
    // stay black. Returns whether it presented.
    bool present(const SDL_Surface& frame, const SDL_Rect& screen);
    // The next present shows its frame whatever it holds: the window was resized, exposed or reset.
    void invalidate() { redraw_ = true; }
    // SDL reported its render targets or device reset (or the page's canvas lost its pixels): the
    // streaming texture is made again and the next present shows all of its frame.
    void handleDeviceReset();

    int presents() const { return presents_; }
    // Pixels uploaded to the window's texture over all presents.
    long long uploadedPixels() const { return uploadedPixels_; }

private:
    explicit WindowPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    bool ensureTexture(int width, int height, Uint32 format);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    ShownFrame shown_; // what the texture holds
    SDL_Rect lastScreen_{0, 0, 0, 0};
    bool redraw_ = true;
    bool covers_ = false; // the screen covers the whole output: no borders to clear
    int presents_ = 0;
    long long uploadedPixels_ = 0;
    std::vector<uint32_t> canvasRows_; // the page's: the changed rectangle in the canvas's byte order
};

} // namespace front
