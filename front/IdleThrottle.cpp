#include "front/IdleThrottle.h"

namespace front {

bool IdleThrottle::shouldDraw() {
    if (!idle() || ++skipped_ >= stride_) {
        skipped_ = 0;
        return true;
    }
    return false;
}

void IdleThrottle::drawn(bool changed) {
    if (changed)
        unchanged_ = 0;
    else if (unchanged_ < quietFrames_)
        ++unchanged_;
}

} // namespace front
