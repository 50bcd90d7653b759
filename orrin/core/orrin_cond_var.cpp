/*
 * Wraps a pthread condition variable whose timed waits are measured on the monotonic clock. The
 * constructor sets that clock through a temporary attribute object and raises if any step fails.
 * wait takes the Mutex's underlying pthread mutex, so the caller must hold that mutex. It either
 * blocks without limit or until a deadline, returning true when woken and false on time-out; any
 * other error goes to LockFailure::abort. broadcast wakes every waiter.
 */
#include "orrin_cond_var.h"

#include "orrin_lock_failure.h"
#include "orrin_mutex.h"
#include "orrin_system.h"

#include <cerrno>
#include <ctime>

namespace orrin {

CondVar::CondVar()
{
    // Deadlines are measured on the monotonic clock so that a change of the
    // wall clock cannot end a wait early or stretch it.
    pthread_condattr_t attributes;
    if (pthread_condattr_init(&attributes) != 0)
        ORRIN_RAISE(ErrorCode::CONDVAR_CREATE_FAILED, NO_MESSAGE);
    bool created = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
                   pthread_cond_init(&cond, &attributes) == 0;
    // The attribute object is destroyed before the result is checked, so it is released on both
    // the success and the failure path.
    pthread_condattr_destroy(&attributes);
    if (!created)
        ORRIN_RAISE(ErrorCode::CONDVAR_CREATE_FAILED, NO_MESSAGE);
}

CondVar::~CondVar()
{
    pthread_cond_destroy(&cond);
}

bool CondVar::wait(Mutex& mutex, uint32_t ms)
{
    // INFINITE skips the deadline arithmetic entirely, so this path can only return true.
    if (ms == INFINITE) {
        if (pthread_cond_wait(&cond, &mutex.mutex) != 0)
            LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Failed at pthread_cond_wait().");
        return true;
    }
    // Example: ms = 1500 with the clock at 10 s and 700,000,000 ns gives 11 s and 1,200,000,000
    // ns, which the carry turns into 12 s and 200,000,000 ns; a nanosecond field of one second or
    // more would be rejected with EINVAL.
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int result = pthread_cond_timedwait(&cond, &mutex.mutex, &deadline);
    if (result == 0)
        return true;
    if (result == ETIMEDOUT)
        return false;
    if (result == EINVAL) {
        // A deadline the system rejects but that has already passed is a
        // time-out, not a broken condition variable.
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec))
            return false;
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Failed at pthread_cond_timedwait().",
                           "r = %d, tw.tv_sec = %u, tw.tv_nsec = %u, tc.tv_sec = %u, tc.tv_nsec = %u", result,
                           static_cast<unsigned>(deadline.tv_sec), static_cast<unsigned>(deadline.tv_nsec),
                           static_cast<unsigned>(now.tv_sec), static_cast<unsigned>(now.tv_nsec));
    }
    // Any other result, and an EINVAL whose deadline is still ahead, is treated as a broken
    // condition variable and reported with the raw result code.
    LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Failed at pthread_cond_timedwait().",
                       "r = %d", result);
}

void CondVar::broadcast()
{
    pthread_cond_broadcast(&cond);
}

} // namespace orrin
