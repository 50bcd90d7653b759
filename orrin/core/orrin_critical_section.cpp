/*
 * Wraps a recursive pthread mutex, so the owning thread may lock it again as long as every lock is
 * matched by an unlock. A creation failure raises, while a failed lock or unlock goes to
 * LockFailure::abort; enter and leave only forward to lock and unlock.
 */
#include "orrin_critical_section.h"

#include "orrin_lock_failure.h"
#include "orrin_platform.h"
#include "orrin_system.h"

namespace orrin {

CriticalSection::CriticalSection()
{
    if (!Platform::initMutexOfType(&mutex, PTHREAD_MUTEX_RECURSIVE))
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&mutex);
}

void CriticalSection::lock()
{
    if (pthread_mutex_lock(&mutex) != 0)
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Mutex lock failed.");
}

void CriticalSection::unlock()
{
    if (pthread_mutex_unlock(&mutex) != 0)
        LockFailure::abort(__FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, "Mutex unlock failed.");
}

void CriticalSection::enter()
{
    lock();
}

void CriticalSection::leave()
{
    unlock();
}

} // namespace orrin
