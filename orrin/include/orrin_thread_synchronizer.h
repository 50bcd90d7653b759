#ifndef ORRIN_THREAD_SYNCHRONIZER_H
#define ORRIN_THREAD_SYNCHRONIZER_H

#include "orrin_cond_var.h"
#include "orrin_noncopyable.h"
#include "orrin_primitive_mutex.h"
#include "orrin_smart_ptr.h"

namespace orrin {

// The lock and the condition shared by the worker threads of one pool. The
// mutex guards every field of every ThreadContext that shares this object.
// Workers broadcast stateCondition whenever their state changes; posters of
// commands and creators of threads wait on it, on the monotonic clock.
// Commands reach a worker through its context's own condition.
class ThreadSynchronizer : public noncopyable {
public:
    CondVar stateCondition;
    PrimitiveMutex mutex;
};

using ThreadSynchronizerPtr = smart_ptr<ThreadSynchronizer>;

} // namespace orrin

#endif
