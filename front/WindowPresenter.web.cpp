// The page's presenter: the changed rectangle of each frame goes into the canvas's 2D context with
// putImageData, and the canvas keeps every other pixel. The game's frame is the canvas's size (the page
// scales the canvas without smoothing), so nothing is scaled here.
#include "front/WindowPresenter.h"

#include <emscripten.h>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace front {
namespace {

// The canvas was cleared behind the game's back (its context lost and restored): the next present
// shows the whole frame.
bool g_canvasCleared = false;

// The red and blue bytes swapped and alpha set: four pixels a step (WebAssembly SIMD through its SSE2
// header), as a third of the screen moving every frame makes this the presenter's largest loop.
void ToCanvasBytes(const uint32_t* in, uint32_t* out, int count) {
    int i = 0;
#ifdef __SSE2__
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF), opaqueGreen = _mm_set1_epi32(int(0xFF00FF00u));
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        const __m128i result =
            _mm_or_si128(_mm_and_si128(_mm_or_si128(p, _mm_set1_epi32(int(0xFF000000u))), opaqueGreen),
                         _mm_and_si128(swapped, redBlue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t p = in[i];
        out[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

} // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::create(SDL_Window* window) {
    (void)window; // the page's one canvas, Module.canvas
    const int ok = EM_ASM_INT({
        const canvas = Module.canvas;
        const context = canvas && canvas.getContext("2d", {alpha : false});
        if (!context) return 0;
        context.imageSmoothingEnabled = false;
        Module.mgCanvas2d = context;
        canvas.addEventListener(
            "contextrestored", function() { Module._mg_web_canvas_cleared(); });
        return 1;
    });
    if (!ok) return nullptr;
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(nullptr));
}

WindowPresenter::~WindowPresenter() = default;

void WindowPresenter::outputSize(int& width, int& height) const {
    width = EM_ASM_INT({ return Module.canvas.width; });
    height = EM_ASM_INT({ return Module.canvas.height; });
}

bool WindowPresenter::present(const SDL_Surface& frame, const SDL_Rect& screen) {
    if (g_canvasCleared) {
        g_canvasCleared = false;
        redraw_ = true;
    }
    if (std::memcmp(&screen, &lastScreen_, sizeof screen) != 0) redraw_ = true;
    // A resized canvas has lost its pixels, and borders need painting once: all of the frame again.
    if (redraw_) shown_.forget();
    const SDL_Rect changed = shown_.take(frame);
    if (changed.w == 0) return false;
    if (redraw_) {
        int ow = 0, oh = 0;
        outputSize(ow, oh);
        covers_ = screen.x <= 0 && screen.y <= 0 && screen.x + screen.w >= ow && screen.y + screen.h >= oh;
        if (!covers_)
            EM_ASM({
                const context = Module.mgCanvas2d;
                context.fillStyle = "#000";
                context.fillRect(0, 0, Module.canvas.width, Module.canvas.height);
            });
    }
    // ARGB words to the canvas's R, G, B, A bytes, opaque (the canvas has no alpha to show through).
    canvasRows_.resize(size_t(changed.w) * size_t(changed.h));
    uint32_t* out = canvasRows_.data();
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame.pixels) +
                                                           size_t(y) * size_t(frame.pitch)) +
                         changed.x;
        ToCanvasBytes(in, out, changed.w);
        out += changed.w;
    }
    const int scaled = screen.w != frame.w || screen.h != frame.h;
    EM_ASM(
        {
            const context = Module.mgCanvas2d;
            const rows = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $3 * $4 * 4), $3, $4);
            if (!$9) {
                context.putImageData(rows, $1 + $5, $2 + $6);
                return;
            }
            // A canvas other than the frame's size: the frame kept whole beside it, drawn scaled.
            let frame = Module.mgFrameCanvas;
            if (!frame || frame.width != $7 || frame.height != $8) {
                frame = Module.mgFrameCanvas = document.createElement("canvas");
                frame.width = $7;
                frame.height = $8;
            }
            frame.getContext("2d").putImageData(rows, $1, $2);
            context.drawImage(frame, $5, $6, $10, $11);
        },
        canvasRows_.data(), changed.x, changed.y, changed.w, changed.h, screen.x, screen.y, frame.w, frame.h,
        scaled, screen.w, screen.h);
    uploadedPixels_ += (long long)changed.w * changed.h;
    lastScreen_ = screen;
    redraw_ = false;
    ++presents_;
    return true;
}

void WindowPresenter::handleDeviceReset() {
    shown_.forget();
    redraw_ = true;
}

} // namespace front

extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_canvas_cleared() {
    front::g_canvasCleared = true;
}
