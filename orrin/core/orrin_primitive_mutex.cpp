#include "orrin_primitive_mutex.h"

#include "orrin_system.h"

namespace orrin {

PrimitiveMutex::PrimitiveMutex()
{
    // Adaptive: a thread that finds the mutex taken spins a little before
    // it sleeps. Most locks are held for a few instructions, far shorter
    // than putting a thread to sleep and waking it again takes.
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
    bool created = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP) == 0 &&
                   pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    if (!created)
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
}

PrimitiveMutex::~PrimitiveMutex()
{
    pthread_mutex_destroy(&mutex);
}

} // namespace orrin
