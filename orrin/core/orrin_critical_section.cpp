#include "orrin_critical_section.h"

#include "orrin_lock_failure.h"
#include "orrin_system.h"

namespace orrin {

CriticalSection::CriticalSection()
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
    bool created = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                   pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    if (!created)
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
