#pragma once
// A connection's key in epoll events: its descriptor and a serial number. A descriptor closed in the
// middle of a batch of events can be handed to the next accepted connection at once; the serial keeps
// an event still queued for the old connection from reaching the new one. The listener and the stop
// event are registered by descriptor alone (serial 0).
#include <cstdint>

struct EpollKey {
    static uint64_t Make(int fd, uint32_t serial) { return uint64_t(serial) << 32 | uint32_t(fd); }
    static int Fd(uint64_t key) { return int(uint32_t(key)); }
    static uint32_t Serial(uint64_t key) { return uint32_t(key >> 32); }
};
