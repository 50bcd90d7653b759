#ifndef ORRIN_COND_VAR_H
#define ORRIN_COND_VAR_H

#include "orrin_noncopyable.h"

#include <cstdint>
#include <pthread.h>

namespace orrin {

class Mutex;

// A condition variable whose timed waits run on the monotonic clock, so that
// setting the wall clock neither shortens nor stretches a time-out. The
// constructor raises noresource_exception ErrorCode::CONDVAR_CREATE_FAILED when the system refuses.
class CondVar : public noncopyable {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    CondVar();
    virtual ~CondVar();

    // The caller holds the mutex. Waits until woken (true) or until ms
    // milliseconds have passed (false); INFINITE waits without a deadline.
    // Waiters re-test their condition in a loop: a wake-up may be spurious.
    bool wait(Mutex& mutex, uint32_t ms);
    // Wakes every waiter.
    void broadcast();

private:
    pthread_cond_t cond;
};

} // namespace orrin

#endif
