/*
 * Wraps a pthread mutex so that lock and unlock either succeed or hand the failure to
 * LockFailure::abort with the source location, while trylock reports contention as false.
 */
#include "orrin_mutex.h"

#include "orrin_lock_failure.h"

#include <cerrno>

namespace orrin {

void Mutex::lock()
{
    if (pthread_mutex_lock(&mutex) != 0)
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Mutex lock failed.");
}

void Mutex::unlock()
{
    if (pthread_mutex_unlock(&mutex) != 0)
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Mutex unlock failed.");
}

bool Mutex::trylock()
{
    int result = pthread_mutex_trylock(&mutex);
    if (result == 0)
        return true;
    // pthread calls return the error number rather than setting errno; EBUSY only means another
    // thread holds the mutex, and any other code goes to LockFailure::abort.
    if (result != EBUSY)
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Mutex lock failed.");
    return false;
}

} // namespace orrin
