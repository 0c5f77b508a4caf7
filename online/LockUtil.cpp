/*
 * Wraps one pthread mutex for the object's whole life.
 */
#include "online/LockUtil.h"

CLockUtil::CLockUtil(bool recursive) {
    if (recursive) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&mutex_, &attr);
        // The mutex no longer needs the attributes once it is initialised.
        pthread_mutexattr_destroy(&attr);
    } else {
        pthread_mutex_init(&mutex_, nullptr);
    }
}

CLockUtil::~CLockUtil() {
    pthread_mutex_destroy(&mutex_);
}

// A recursive lock needs one UnLock for each Lock.
void CLockUtil::Lock() {
    pthread_mutex_lock(&mutex_);
}

void CLockUtil::UnLock() {
    pthread_mutex_unlock(&mutex_);
}
