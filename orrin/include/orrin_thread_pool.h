#ifndef ORRIN_THREAD_POOL_H
#define ORRIN_THREAD_POOL_H

#include "orrin_cond_var.h"
#include "orrin_list.h"
#include "orrin_noncopyable.h"
#include "orrin_runnable.h"
#include "orrin_thread.h"
#include "orrin_thread_context.h"
#include "orrin_thread_synchronizer.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orrin {

// Worker threads between a minimum and a maximum, created lazily by
// assignment. Threads beyond the minimum leave the pool once they have been
// idle for the idle time-out (seconds; 0: right after their job). Threads
// that have ended leave the list at the next assignment. Assignment is made
// from one thread at a time.
//
// Jobs can also be submitted to a queue: a thread that finishes a job takes
// the next queued one at once, without going to sleep and being woken, so
// short jobs cost no hand-over each.
class ThreadPool : public noncopyable {
public:
    // A maximum below the minimum raises ErrorCode::ARGUMENT_REQUIRED; a null sync raises ErrorCode::ARGUMENT_REQUIRED
    // "Thread synchronizer is required.". No thread is created in advance.
    ThreadPool(ThreadSynchronizerPtr sync, uint32_t minimum, uint32_t maximum);
    // Waits until every queued job was taken, tells every thread to end at
    // once, then waits until each accepted (a job handed over is taken and
    // a running job finished first). Never throws.
    ~ThreadPool();

    // Starts threads up to the minimum now rather than at assignments: the
    // caller starts one, and each new thread starts up to two more, so that
    // the caller pays for one thread's start and the threads come up side
    // by side, ready when the jobs come. A thread that cannot be started
    // ends the starting; later assignments start threads as usual.
    void prestart();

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

    // Runs r without waiting for a thread to take it: on an idle thread, on
    // a new one below the maximum, or else queued for the next thread that
    // finishes a job (queued jobs run in the order submitted). While
    // queueLimit() jobs are queued, waits up to timeout ms (INFINITE: no
    // limit) until the queue is down to half of that. False when no room
    // came in time, and at once for a pool whose maximum is 0. A null r
    // raises ErrorCode::ARGUMENT_REQUIRED.
    bool submit(RunnablePtr r, uint32_t timeout);
    // As submit, but r waits rather than waking an idle thread for itself
    // alone. Deferred jobs are first gathered on the submitter's side and
    // move into the queue stageSize() at a time (or once the oldest has
    // waited HAND_OUT_DELAY_MS), in one pass through the mutex the threads
    // share. Once batchSize() jobs are queued and no thread takes them, an
    // idle thread (or a new one below the maximum) is set to take queued
    // jobs one after another, each in a short pass through the mutex, until
    // the queue is empty; while a batch of batchSize() jobs still waits
    // behind the one it takes for every thread set to take that has not yet
    // begun, it sets one more thread to take (woken, or started, once it has
    // let go of the mutex), so that the submitter wakes no thread while one
    // takes. One more thread is also set to take when the oldest job has
    // waited HAND_OUT_DELAY_MS. A job is tied to no thread before one starts
    // it. Short jobs then cost neither a wake-up of the submitter's nor a
    // full hand-over each. Whoever submits this way calls releaseQueue
    // before it may block for long (the destructor and terminateAll release
    // too). When the jobs moving into the queue find no room within timeout
    // ms, r is refused (false) and the ones submitted before it stay
    // gathered.
    bool submitDeferred(RunnablePtr r, uint32_t timeout);
    // Moves the gathered deferred jobs into the queue, then hands queued
    // jobs to idle threads (and new ones below the maximum), one each,
    // until either runs out.
    void releaseQueue();
    // The maximum, at least 1.
    uint32_t batchSize() const noexcept;
    // How long a deferred job may wait in the queue before a submission
    // wakes an idle thread for it.
    static constexpr uint64_t HAND_OUT_DELAY_MS = 2;
    // How many deferred jobs are gathered before they move into the
    // queue: twice the maximum, at least 2.
    uint32_t stageSize() const noexcept;
    // Sixteen times the maximum, at least 16: room for several gathered
    // batches while the threads work through the queue.
    uint32_t queueLimit() const noexcept;

    // Waits until every queued job was taken, then tells every listed
    // thread to end and waits for each acceptance (a job handed over is
    // taken and a running job finished first), then joins them all within
    // timeout ms. The ended threads stay listed until the next
    // assignment.
    bool terminateAll(uint32_t timeout);

    // State callback of every pooled thread: at an IDLE callback, hands the
    // thread the next queued job; with none queued, a thread beyond the
    // minimum whose idle seconds reached the pool's idle time-out is told to
    // end and removed from the pool. Swallows every exception.
    static void workerStateChanged(ThreadContext* context, void* pool, ThreadContext::CONDITION condition);

    // The number of pooled threads and a snapshot of the list, taken under
    // the mutex.
    uint32_t getThreadCount() const;
    List<ThreadPtr> getThreads() const;

private:
    // Takes queued jobs one after another (handOutTaker).
    class QueueTaker;
    // Starts more of the threads prestart kept places for.
    class ThreadStarter;
    // Wakes the thread a command was posted to quietly, when it goes: it is
    // declared before the guard of the mutex, so it goes after the guard.
    struct Waker {
        ~Waker();
        ThreadPtr thread;
    };
    // What a taker does for one more thread to take, once it has released
    // the mutex: wake an idle thread set to take, or start a new one.
    struct Recruit {
        ThreadPtr idle;
        bool create = false;
    };

    // First listed thread that is STARTED or IDLE with nothing pending;
    // ended threads are moved from the list into `ended`, or, when it is
    // null (a worker, who may not drop handles under the mutex), left
    // listed.
    ThreadPtr findIdle(List<ThreadPtr>* ended);
    // An idle thread, or a new one below the maximum; null at the maximum
    // with every thread busy. The caller holds the mutex.
    ThreadPtr takeThread(List<ThreadPtr>* ended);
    // Sets an idle thread (or a new one below the maximum) to take queued
    // jobs one after another until the queue is empty, and returns it, to
    // be woken (ThreadContext::wake) once the caller has released the mutex;
    // null when there is none. The caller holds the mutex.
    ThreadPtr handOutTaker(List<ThreadPtr>* ended);
    // Hands an idle or a new thread a job without waking it (it is woken
    // once the mutex is released). The caller holds the mutex.
    void postQuietly(const ThreadPtr& thread, const RunnablePtr& job);
    // For a taker, with the mutex held: the next queued job, or null (and
    // the taker stops) when the queue is empty; `first` for its first call.
    // A thread it sets to take too is left in `recruit`, to be woken, or
    // started (startCounted) on a place already counted, once the mutex is
    // released.
    RunnablePtr takeQueued(bool first, Recruit* recruit);
    // Starts a thread on a place already counted (count, creating) and sets
    // it to take queued jobs (a taker kept by takeQueued) or to start more
    // threads (prestart); false when no thread could be started, the place
    // then given back. Called without the mutex.
    bool startCounted(bool taker);
    // Starts at most `threads` of the threads prestart kept places for;
    // called without the mutex.
    void startKept(uint32_t threads);
    // Gives back every place prestart kept and no thread started on yet.
    void dropKept();
    // Waits, with the mutex held, until no thread is being started.
    void awaitStarting();
    // Hands r to the thread (without waiting when async). The caller holds
    // the mutex.
    void start(const ThreadPtr& thread, const RunnablePtr& r, bool async);
    // Waits, with the mutex held, until at most `size` jobs are queued or
    // the deadline (0: none) passed; false at the deadline.
    bool awaitQueue(size_t size, uint64_t deadline);
    // Hands at most `jobs` queued jobs to idle threads (or new ones below
    // the maximum). The caller holds the mutex.
    void handOut(size_t jobs, List<ThreadPtr>& ended);
    // Takes the oldest queued job off the queue and signals the waiters
    // of awaitQueue where they wait. The caller holds the mutex.
    RunnablePtr popQueued();
    // Appends r to the queue. The caller holds the mutex.
    void enqueue(const RunnablePtr& r);
    // What a thread that finished a job takes from the queue: the oldest
    // job, or, while more jobs wait than there are threads, its even share
    // of them as one job run one after another, so that short jobs do not
    // each cost a pass through the shared mutex. The caller holds the mutex.
    RunnablePtr takeShare();
    // Waits until the queue has room, handing queued jobs to idle threads
    // meanwhile (idle threads would never shrink a full queue on their
    // own); false at the deadline (0: none). The caller holds the mutex.
    bool makeRoom(uint64_t deadline, List<ThreadPtr>& ended);
    // Moves the gathered deferred jobs into the queue without limit. The
    // caller holds the mutex, never the gathering lock.
    void moveStaged(List<ThreadPtr>& ended);

    ThreadSynchronizerPtr sync;
    List<ThreadPtr> threads;
    // Submitted jobs no thread has taken yet, and the condition broadcast
    // when the queue shrinks to half its limit and when it empties.
    std::deque<RunnablePtr> queue;
    CondVar queueCondition;
    // Monotonic ms since the oldest queued job heads the queue.
    uint64_t headSince;
    // Deferred jobs gathered on the submitters' side, under their own lock
    // (never taken while waiting for the shared mutex), and the monotonic
    // ms since the oldest of them was gathered.
    std::mutex stagedLock;
    std::vector<RunnablePtr> staged;
    uint64_t stagedSince;
    // Threads set to take queued jobs one after another and not yet
    // stopped, and those of them that have not taken their first job.
    uint32_t takers;
    uint32_t recruits;
    // Threads counted but still being started outside the mutex (not yet
    // listed), and those of them prestart kept a place for that no thread
    // is starting yet.
    uint32_t creating;
    uint32_t kept;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t count;
    // Seconds; read and written atomically only.
    int32_t idleTimeout;
};

} // namespace orrin

#endif
