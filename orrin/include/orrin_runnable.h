#ifndef ORRIN_RUNNABLE_H
#define ORRIN_RUNNABLE_H

#include "orrin_smart_ptr.h"

namespace orrin {

// A job for a worker thread. An exception escaping run() is logged by the
// worker, which stays usable for the next job.
class Runnable {
public:
    Runnable() = default;
    virtual ~Runnable() = default;

    virtual void run() = 0;
};

using RunnablePtr = smart_ptr<Runnable>;

} // namespace orrin

#endif
