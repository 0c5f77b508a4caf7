/*
 * Switches one window between its frame and full screen by one of two ways: SDL's own request, or
 * a borderless window laid over the display. The way is chosen on entering and remembered in
 * covering_, so leaving undoes the same one even if a window manager has started or stopped
 * meanwhile.
 */
#include "desktop/FullscreenSwitch.h"

#include <SDL_syswm.h>

#ifdef MG_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace desktop {

bool FullscreenSwitch::windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query, and the query fails otherwise.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
#ifdef MG_HAVE_X11
    // A window manager that follows the desktop's standard names a window of its own on the root.
    Display* display = info.info.x11.display;
    // True asks only for an existing atom: None means nobody on this X server has created the
    // name.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, but with type None and no items, so the type and
    // count are tested too.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
#else
    return true;
#endif
}

void FullscreenSwitch::set(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    if (fullscreen) {
        // The frame is saved before anything changes, because afterwards SDL would report the
        // full-screen one.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        if (windowManagerRuns(window_)) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return;
        covering_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_SetWindowPosition(window_, display.x, display.y);
        return;
    }
    if (!covering_) {
        SDL_SetWindowFullscreen(window_, 0);
        return;
    }
    covering_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
}

} // namespace desktop
