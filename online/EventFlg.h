#pragma once
// A boolean event flag, set and reset under its lock, read without it.
#include "online/LockUtil.h"

#include <atomic>

class CEventFlg {
public:
    void SetEvent();
    void ResetEvent();
    bool GetEvent() const { return event_.load(std::memory_order_acquire) != 0; }
    // Returns once the flag is set, testing it every millisecond.
    bool Wait() const;

private:
    CLockUtil lock_;
    // Atomic so that the lock-free reads are well defined.
    std::atomic<unsigned char> event_{0};
};
