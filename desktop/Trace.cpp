/*
 * Keeps one process-wide switch and, while it is on, prints each event after the director's
 * current frame count.
 */
#include "desktop/Trace.h"

#include "engine/core/Director.h"

#include <cstdio>

namespace desktop {

namespace {
bool traceOn = false;
}

void EnableTrace(bool on) {
    traceOn = on;
}

bool TraceEnabled() {
    return traceOn;
}

void TraceEvent(const std::string& what) {
    if (!traceOn) return;
    std::printf("%lu %s\n", eng::Director::instance().frameCount(), what.c_str());
}

} // namespace desktop
