#include "engine/core/FixedStep.h"

#include <algorithm>

namespace eng {

namespace {
// Clock readings that land a hair short of a step boundary still count as reaching it, so a host whose
// callbacks come exactly twice a step does not lose one to rounding.
constexpr double kBoundarySlack = 1e-6;
} // namespace

FixedStep::FixedStep(double step, int maxCatchUp)
    : step_(step > 0 ? step : kDefaultStep), maxCatchUp_(std::max(1, maxCatchUp)) {}

void FixedStep::setStep(double seconds) {
    if (seconds > 0) step_ = seconds;
}

int FixedStep::advance(double nowSeconds) {
    if (!started_) {
        started_ = true;
        last_ = nowSeconds;
        carried_ = 0;
        return 1;
    }
    // A clock that steps back (or repeats) adds nothing.
    const double elapsed = std::max(0.0, nowSeconds - last_);
    last_ = nowSeconds;
    const bool whole = catchUp_;
    catchUp_ = false;
    const double available = whole ? carried_ + elapsed : std::min(carried_ + elapsed, maxCatchUp_ * step_);
    int steps = int((available + kBoundarySlack * step_) / step_);
    if (!whole) steps = std::min(steps, maxCatchUp_);
    carried_ = std::max(0.0, available - steps * step_);
    return steps;
}

double FixedStep::untilNextStep() const {
    return started_ ? std::max(0.0, step_ - carried_) : 0.0;
}

} // namespace eng
