#ifndef ORRIN_THREAD_CONTEXT_H
#define ORRIN_THREAD_CONTEXT_H

#include "orrin_cond_var.h"
#include "orrin_noncopyable.h"
#include "orrin_primitive_mutex.h"
#include "orrin_runnable.h"
#include "orrin_smart_ptr.h"
#include "orrin_thread_synchronizer.h"

#include <cstdint>
#include <pthread.h>

namespace orrin {

// The state of one detached worker thread, shared by its Thread handle and
// by the running worker. A handle hands the worker one job at a time through
// a command cell: the poster points `pending` at a cell holding RUN or
// TERMINATE and the worker sets the cell to ACCEPTED when it takes the
// command.
//
// Every member except main() is called with the synchronizer's mutex held.
class ThreadContext : public noncopyable {
public:
    // Runs a job, with the mutex not held; what it raises is logged,
    // never passed on.
    static void runJob(RunnablePtr& taken);

    enum COMMAND : int32_t { CMD_RUN = 0, CMD_TERMINATE = 1, CMD_ACCEPTED = 2 };
    // The worker's state; the third argument of the state callback.
    enum CONDITION : int32_t {
        CONSTRUCTED = 0,         // worker not yet running
        STARTED = 1,             // running, no job run yet
        IDLE = 2,                // idle after a job
        RUN_POSTED = 3,          // a job was handed over, not yet taken
        RUNNING = 4,             // running a job
        TERMINATE_REQUESTED = 5, // a terminate was posted
        ENDED = 6,               // the worker accepted the terminate and ends
    };
    // Called by the worker, with the synchronizer's mutex held, at every
    // state change it makes and at every idle tick (every 2 seconds).
    using StateCallback = void (*)(ThreadContext* context, void* user, CONDITION condition);

    // Process-wide lock and condition of Thread::join; taken before any
    // synchronizer's mutex. Every context keeps a reference to both.
    static smart_ptr<PrimitiveMutex> c_jmutex;
    static smart_ptr<CondVar> c_jcond;

    ThreadContext();
    // Releases the smart pointers only; the worker holds its own reference.
    ~ThreadContext();

    // The worker's loop (runs without the mutex held on entry).
    void main();

    // CMD_RUN sets RUN_POSTED, CMD_TERMINATE sets TERMINATE_REQUESTED
    // (neither on an ended worker); then waits, on the caller's stack cell,
    // until the worker accepted the command, has ended, or another poster
    // replaced the command.
    void postCommand(int32_t cmd);
    // The same state change; posts through the context's own cell and
    // returns without waiting.
    void postCommandAsync(int32_t cmd);
    // As postCommandAsync, without waking the worker: the poster wakes it
    // (wake) once it has let go of the mutex, so that the worker does not
    // wake up only to wait for the mutex, nor the mutex stay held through
    // the wake-up. False when nothing was posted (the worker has ended).
    bool postCommandQuietly(int32_t cmd);
    // Wakes the worker for a command posted quietly. Called without the
    // mutex.
    void wake();
    // Waits until no posted command is waiting for the worker (or the
    // worker has ended); returns the state.
    int32_t waitCommandAccepted();
    // False once the worker has accepted a terminate and left its loop (the
    // worker says so itself; nothing probes the thread from outside).
    bool isAlive() const noexcept { return !exited; }

    void setStateCallback(StateCallback callback, void* user) noexcept;
    pthread_t getThreadId() const noexcept { return threadId; }
    int32_t getState() const noexcept { return state; }
    // In STARTED and IDLE, the seconds since the last state change on the
    // monotonic clock (a change of the wall clock neither ends an idle
    // period early nor stretches it); 0 in other states.
    int32_t getIdleSeconds() const noexcept;

    // The context whose worker is the calling thread, or null.
    static ThreadContext* current() noexcept;

private:
    friend class Thread;
    friend class ThreadPool;

    // One per running thread per join call, in an array owned by the joiner.
    struct JoinRecord {
        JoinRecord* prev;
        JoinRecord* next;
        uint32_t* counter;
        ThreadContext* context; // null once the worker has counted it
    };

    void notify(int32_t condition);
    void finishJob();
    // A job was handed over and not yet finished (RUN_POSTED with the cell
    // still waiting, RUNNING, or TERMINATE_REQUESTED during a job).
    bool hasJob() const noexcept;
    void registerJoin(JoinRecord* record) noexcept;
    void unregisterJoin(JoinRecord* record) noexcept;

    pthread_t threadId;
    int32_t* pending;
    int32_t ownCommand;
    StateCallback callback;
    void* callbackUser;
    int32_t state;
    uint32_t stateTime;
    smart_ptr<CondVar> jcond;
    smart_ptr<PrimitiveMutex> jmutex;
    ThreadSynchronizerPtr sync;
    // The worker waits here, under the synchronizer's mutex, for a command:
    // a post wakes this worker only, not every idle one of the pool.
    CondVar commandCondition;
    RunnablePtr job;
    JoinRecord* joinRecords;
    // Set by the worker as it leaves its loop.
    bool exited;
    // Set between taking a job and the bookkeeping after it.
    bool busy;
    // Set while the worker runs the state callback (it holds the mutex).
    bool inCallback;
};

} // namespace orrin

#endif
