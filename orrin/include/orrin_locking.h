#ifndef ORRIN_LOCKING_H
#define ORRIN_LOCKING_H

#include "orrin_noncopyable.h"

namespace orrin {

// A lock that ScopedLock can take. A failing lock or unlock is not something
// a caller could handle: implementations log it, print an ABORT line on
// standard error and end the process, so these calls never throw.
class Locking : public noncopyable {
public:
    virtual ~Locking() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

} // namespace orrin

#endif
