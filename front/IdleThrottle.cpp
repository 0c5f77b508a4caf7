#include "front/IdleThrottle.h"

#include <algorithm>
#include <cmath>

namespace front {

void IdleThrottle::drawn(bool changed) {
    if (changed)
        unchanged_ = 0;
    else if (unchanged_ < quietFrames_)
        ++unchanged_;
}

double IdleThrottle::sleepSeconds(double quietTime, double step) const {
    if (!idle() || step <= 0) return 0;
    // Whole quiet steps, less the one that may end the quiet time; a rest of one step is not worth
    // stopping the page's animation frames for.
    const double steps = std::floor(quietTime / step) - 1;
    if (steps < 2) return 0;
    return std::min(steps * step, watchSeconds_);
}

} // namespace front
