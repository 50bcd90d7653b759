#include "orrin_primitive_mutex.h"

#include "orrin_system.h"

namespace orrin {

PrimitiveMutex::PrimitiveMutex()
{
    if (pthread_mutex_init(&mutex, nullptr) != 0)
        ORRIN_RAISE(ErrorCode::MUTEX_CREATE_FAILED, NO_MESSAGE);
}

PrimitiveMutex::~PrimitiveMutex()
{
    pthread_mutex_destroy(&mutex);
}

} // namespace orrin
