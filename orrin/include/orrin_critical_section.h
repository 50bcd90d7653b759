#ifndef ORRIN_CRITICAL_SECTION_H
#define ORRIN_CRITICAL_SECTION_H

#include "orrin_locking.h"

#include <pthread.h>

namespace orrin {

// A recursive lock: the owning thread may take it again and must release it
// as often. The constructor raises noresource_exception ErrorCode::MUTEX_CREATE_FAILED when the
// system cannot create the mutex.
class CriticalSection : public Locking {
public:
    CriticalSection();
    ~CriticalSection() override;
    void lock() override;
    void unlock() override;
    // The same operations under their second names.
    virtual void enter();
    virtual void leave();

private:
    pthread_mutex_t mutex;
};

} // namespace orrin

#endif
