#ifndef ORRIN_SCOPED_LOCK_H
#define ORRIN_SCOPED_LOCK_H

#include "orrin_locking.h"

namespace orrin {

// Holds a lock for the length of a scope. unlock() may release it earlier;
// the lock is released exactly once.
class ScopedLock {
public:
    explicit ScopedLock(Locking& target) : held(true), lockRef(&target) { lockRef->lock(); }
    ~ScopedLock() { unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void unlock()
    {
        if (held) {
            held = false;
            if (lockRef != nullptr)
                lockRef->unlock();
        }
    }

private:
    bool held;
    Locking* lockRef;
};

} // namespace orrin

#endif
