#pragma once
// A mutex and the scope guard that releases it.
#include <pthread.h>

class CLockUtil {
public:
    // recursive: the holder may take the lock again (the socket worker calls back while it holds its lock).
    explicit CLockUtil(bool recursive = false);
    virtual ~CLockUtil();
    CLockUtil(const CLockUtil&) = delete;
    CLockUtil& operator=(const CLockUtil&) = delete;

    void Lock();
    void UnLock();

private:
    pthread_mutex_t mutex_;
};

// Releases a lock taken just before the guard was made, on every return path. It does not lock.
class CAutoUnlock {
public:
    explicit CAutoUnlock(CLockUtil* lock) : lock_(lock) {}
    ~CAutoUnlock() {
        if (lock_) lock_->UnLock();
    }
    CAutoUnlock(const CAutoUnlock&) = delete;
    CAutoUnlock& operator=(const CAutoUnlock&) = delete;

private:
    CLockUtil* lock_;
};
