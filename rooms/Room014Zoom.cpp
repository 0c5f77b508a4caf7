#include "rooms/Room014Zoom.h"

#include <algorithm>
#include <cmath>

void Room014Zoom::Pinch(float gap) {
    const std::optional<float> change = pinch.Moved(gap);
    if (!change) return;
    // Twenty points of finger travel for one step of the room's scale, a sixteenth of it for the figure.
    const float s = *change >= 0 ? 1.0f : -1.0f;
    const float h = std::fabs(*change) / 20;
    if (zoom > kZoomEnd) zoom = std::clamp(zoom + s * h, kZoomEnd, kZoomStart);
    if (figure > kFigureMin) figure = std::clamp(figure + s * h / 16, kFigureMin, kFigureMax);
}
