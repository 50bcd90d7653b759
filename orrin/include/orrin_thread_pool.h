#ifndef ORRIN_THREAD_POOL_H
#define ORRIN_THREAD_POOL_H

#include "orrin_list.h"
#include "orrin_noncopyable.h"
#include "orrin_runnable.h"
#include "orrin_thread.h"
#include "orrin_thread_context.h"
#include "orrin_thread_synchronizer.h"

#include <cstdint>

namespace orrin {

// Worker threads between a minimum and a maximum, created lazily by
// assignment. Threads beyond the minimum leave the pool once they have been
// idle for the idle time-out (seconds; 0: right after their job). Threads
// that have ended leave the list at the next assignment. Assignment is made
// from one thread at a time.
class ThreadPool : public noncopyable {
public:
    // A maximum below the minimum raises ErrorCode::ARGUMENT_REQUIRED; a null sync raises ErrorCode::ARGUMENT_REQUIRED
    // "Thread synchronizer is required.". No thread is created in advance.
    ThreadPool(ThreadSynchronizerPtr sync, uint32_t minimum, uint32_t maximum);
    // Tells every thread to end at once, then waits until each accepted
    // (a running job is finished first). Never throws.
    ~ThreadPool();

    void setIdleTimeout(uint32_t seconds) noexcept;
    uint32_t getIdleTimeout() const noexcept;

    // Starts r on an idle thread, or on a new one while the pool is below
    // its maximum; at the maximum waits up to timeout ms (INFINITE: no
    // limit; all retries share one deadline on the monotonic clock) for a
    // job to end. Returns the thread, or null when none became available.
    // async: return without waiting for the worker to take r. A null r
    // raises ErrorCode::ARGUMENT_REQUIRED.
    ThreadPtr assignAndWaitExCalmly(RunnablePtr r, uint32_t timeout, bool async);
    ThreadPtr assignCalmly(RunnablePtr r) { return assignAndWaitExCalmly(r, 0, false); }
    ThreadPtr assignAndWaitCalmly(RunnablePtr r, uint32_t timeout) { return assignAndWaitExCalmly(r, timeout, false); }
    // assignCalmly, or else a standalone thread outside the pool (not listed,
    // not counted) that runs r.
    ThreadPtr assign(RunnablePtr r);

    // Tells every listed thread to end, each in turn waiting for its
    // acceptance (a running job is finished first), then joins them all
    // within timeout ms. The ended threads stay listed until the next
    // assignment.
    bool terminateAll(uint32_t timeout);

    // State callback of threads beyond the minimum: at an IDLE callback
    // whose idle seconds reached the pool's idle time-out, tells the thread
    // to end and removes it from the pool. Swallows every exception.
    static void detachFromPool(ThreadContext* context, void* pool, ThreadContext::CONDITION condition);

    // The number of pooled threads and a snapshot of the list, taken under
    // the mutex.
    uint32_t getThreadCount() const;
    List<ThreadPtr> getThreads() const;

private:
    // First listed thread that is STARTED or IDLE with nothing pending;
    // ended threads are moved from the list into `ended`.
    ThreadPtr findIdle(List<ThreadPtr>& ended);

    ThreadSynchronizerPtr sync;
    List<ThreadPtr> threads;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t count;
    // Seconds; read and written atomically only.
    int32_t idleTimeout;
};

} // namespace orrin

#endif
