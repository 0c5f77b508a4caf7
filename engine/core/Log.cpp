#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
std::atomic<bool> quiet{false};
}

void Log(const char* format, ...) {
    if (quiet.load(std::memory_order_relaxed)) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // One write per line so lines from worker threads do not interleave.
    std::fprintf(stderr, "[eng] %s\n", line);
}

void SetLogQuiet(bool q) {
    quiet.store(q, std::memory_order_relaxed);
}

} // namespace eng
