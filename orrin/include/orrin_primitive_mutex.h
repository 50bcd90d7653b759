#ifndef ORRIN_PRIMITIVE_MUTEX_H
#define ORRIN_PRIMITIVE_MUTEX_H

#include "orrin_mutex.h"

namespace orrin {

// The plain lock used throughout the library. The constructor raises
// noresource_exception ErrorCode::MUTEX_CREATE_FAILED when the system cannot create the mutex.
class PrimitiveMutex : public Mutex {
public:
    PrimitiveMutex();
    ~PrimitiveMutex() override;
};

} // namespace orrin

#endif
