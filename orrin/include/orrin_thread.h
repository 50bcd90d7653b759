#ifndef ORRIN_THREAD_H
#define ORRIN_THREAD_H

#include "orrin_list.h"
#include "orrin_noncopyable.h"
#include "orrin_runnable.h"
#include "orrin_smart_ptr.h"
#include "orrin_thread_context.h"
#include "orrin_thread_synchronizer.h"

#include <cstdint>

namespace orrin {

class Thread;
using ThreadPtr = smart_ptr<Thread>;

// Handle of one detached worker thread that runs one Runnable at a time.
class Thread : public noncopyable {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    // Starts the worker and returns once it runs. The caller holds sync's
    // mutex. A null sync raises ErrorCode::ARGUMENT_REQUIRED "Thread synchronizer is required.";
    // a failure to start raises ErrorCode::SYSCALL_FAILED (attributes) or ErrorCode::THREAD_CREATE_FAILED.
    explicit Thread(ThreadSynchronizerPtr sync);
    // As above; with awaitStart false it returns without waiting for the
    // worker to run, and a job handed over meanwhile waits for it.
    Thread(ThreadSynchronizerPtr sync, bool awaitStart);
    // When only this handle and the worker hold the context, the worker is
    // told to end: a running job is not waited for, otherwise the worker's
    // acceptance is. Never throws.
    ~Thread();

    // Hands r to the worker and returns once the worker took it. A null r
    // raises ErrorCode::ARGUMENT_REQUIRED "Thread main is required."; a worker that is running a
    // job or has ended raises ErrorCode::STILL_RUNNING "Thread is still running.".
    void run(RunnablePtr r);
    // The same without waiting for the worker to take the job.
    void runAsync(RunnablePtr r);
    // run or runAsync for a caller that already holds the synchronizer's
    // mutex (a pool choosing the thread and starting the job in one step).
    void runLocked(RunnablePtr r, bool async);

    // True when at least count threads of the list (at most all of them)
    // are not running a job, waiting at most timeout ms (INFINITE: no limit)
    // on the monotonic clock. An empty list or a count of 0 gives true at
    // once. The list must not change during the call: callers pass a
    // snapshot they own.
    static bool join(const List<ThreadPtr>& threads, uint32_t count, uint32_t timeout);
    static bool joinAny(const List<ThreadPtr>& threads, uint32_t timeout) { return join(threads, 1, timeout); }
    static bool joinAll(const List<ThreadPtr>& threads, uint32_t timeout)
    {
        return join(threads, 0xFFFFFFFF, timeout);
    }

    // Registers a function every worker thread calls just before it reports
    // that it ended, for libraries that keep per-thread state and must free
    // it while the process still waits for the thread (a detached thread's
    // own destructors may run after the process has gone on to exit). A
    // function added twice runs once. A null hook raises
    // ErrorCode::ARGUMENT_REQUIRED; more than eight raise ErrorCode::TOO_MANY.
    static void addEndHook(void (*hook)());
    // Runs the registered functions on the calling thread; never throws.
    static void runEndHooks() noexcept;

    // The worker's state (ThreadContext::CONDITION), read under the mutex.
    int32_t getState() const;
    const smart_ptr<ThreadContext>& getContext() const noexcept { return context; }

private:
    friend class ThreadPool;

    void create(bool awaitStart);
    // Receives a heap copy of the context pointer and takes it over.
    static void* startRoutine(void* context);

    smart_ptr<ThreadContext> context;
};

} // namespace orrin

#endif
