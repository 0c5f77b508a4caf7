#include "rooms/Room025Zoom.h"

#include "app/GameAppBase.h"
#include <algorithm>
#include <cmath>

namespace {
const eng::Vec2 kStandPlace(160, 321); // UI
constexpr int kStandReach = 16;
} // namespace

eng::Vec2 Room025Zoom::LimitPiece(const eng::Vec2& wanted) {
    float x = wanted.x, y = wanted.y;
    if (x < 16) x = 16;
    if (x >= 272) x = 272;
    if (y < 17) y = 17;
    if (y >= 288) y = 288;
    return {x, y};
}

bool Room025Zoom::IsOnStand(const eng::Vec2& pieceUI) {
    return int(GameAppBase::GetDistance(pieceUI, kStandPlace)) <= kStandReach;
}

float Room025Zoom::ZoomedScale(float scale, float change) {
    const float step = std::fabs(change) / 20 * 0.0625f;
    scale += change > 0 ? step : -step;
    return std::clamp(scale, kScreenScaleSmall, kScreenScaleFull);
}

void Room025Zoom::Spread(float gap) {
    const std::optional<float> change = pinch.Moved(gap);
    if (!change) return;
    // The room around the screen grows as the screen does; once the screen is full it stays, and the
    // room falls back to its own size.
    float grown = 1;
    if (screen < kScreenScaleFull) {
        screen = ZoomedScale(screen, *change);
        grown = screen / kScreenScaleSmall;
    }
    roomPicture = std::max(kRoomPictureScale * grown, kRoomPictureScale);
}
