#ifndef ORRIN_MUTEX_H
#define ORRIN_MUTEX_H

#include "orrin_locking.h"

#include <pthread.h>

namespace orrin {

class CondVar;

// A plain, non-recursive lock over a system mutex. This class neither
// initialises nor destroys the system mutex: that is the concrete class's
// work (PrimitiveMutex).
class Mutex : public Locking {
public:
    void lock() override;
    void unlock() override;
    // True when the mutex was taken, false when another holder has it.
    virtual bool trylock();

protected:
    Mutex() = default;
    ~Mutex() override = default;

    pthread_mutex_t mutex;

    friend class CondVar;
};

} // namespace orrin

#endif
