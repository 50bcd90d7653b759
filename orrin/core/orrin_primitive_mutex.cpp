#include "orrin_primitive_mutex.h"

#include "orrin_platform.h"
#include "orrin_system.h"

namespace orrin {

PrimitiveMutex::PrimitiveMutex()
{
    // Adaptive: a thread that finds the mutex taken spins a little before
    // it sleeps. Most locks are held for a few instructions, far shorter
    // than putting a thread to sleep and waking it again takes.
    if (!Platform::initMutexOfType(&mutex, PTHREAD_MUTEX_ADAPTIVE_NP))
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
}

PrimitiveMutex::~PrimitiveMutex()
{
    pthread_mutex_destroy(&mutex);
}

} // namespace orrin
