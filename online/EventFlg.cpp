/*
 * Setters store under the lock; waiting polls the atomic flag without it.
 */
#include "online/EventFlg.h"

#include <unistd.h>

void CEventFlg::SetEvent() {
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    event_.store(1, std::memory_order_release);
}

void CEventFlg::ResetEvent() {
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    event_.store(0, std::memory_order_release);
}

bool CEventFlg::Wait() const {
    while (!GetEvent()) usleep(1000);
    // Reads again, so a reset just after the loop gives false.
    return GetEvent();
}
