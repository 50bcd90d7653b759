#include "orrin_primitive_mutex.h"

#include "orrin_system.h"

namespace orrin {

PrimitiveMutex::PrimitiveMutex()
{
    if (pthread_mutex_init(&mutex, nullptr) != 0)
        ORRIN_RAISE(0xCC040, nullptr);
}

PrimitiveMutex::~PrimitiveMutex()
{
    pthread_mutex_destroy(&mutex);
}

} // namespace orrin
