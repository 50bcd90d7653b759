#include "orrin_thread_pool.h"

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <utility>

namespace orrin {

namespace {

// Re-check slice while a joined thread has not yet shown up idle.
constexpr uint32_t RETRY_SLICE_MS = 1000;

// A hold on a mutex that can be given up and taken again; released on
// unwinding if held.
class MutexHold {
public:
    explicit MutexHold(Mutex& target) : mutex(target), held(true) { mutex.lock(); }
    ~MutexHold()
    {
        if (held)
            mutex.unlock();
    }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

    void lock()
    {
        mutex.lock();
        held = true;
    }
    void unlock()
    {
        held = false;
        mutex.unlock();
    }

private:
    Mutex& mutex;
    bool held;
};

// Queued jobs one thread took together, run one after another; a job that
// raises is logged like a lone job and the rest still run.
class JobShare : public Runnable {
public:
    std::vector<RunnablePtr> jobs;
    void run() override
    {
        for (RunnablePtr& job : jobs) {
            ThreadContext::runJob(job);
            job.release();
        }
    }
};

} // namespace

// Takes queued jobs one at a time, each once the one before has run, until
// the queue is empty. A job stays in the queue, free for any thread, until a
// thread starts it, and taking it is one short pass through the mutex.
class ThreadPool::QueueTaker : public Runnable {
public:
    explicit QueueTaker(ThreadPool* pool) : pool(pool) {}
    void run() override
    {
        bool first = true;
        for (;;) {
            RunnablePtr job;
            Recruit recruit;
            {
                ScopedLock guard(pool->sync->mutex);
                job = pool->takeQueued(first, &recruit);
            }
            first = false;
            if (!recruit.idle.isNull())
                recruit.idle->context->wake();
            if (recruit.create)
                pool->startCounted(true);
            if (job.isNull())
                return;
            ThreadContext::runJob(job);
        }
    }

private:
    // The pool outlives its threads' jobs: it ends only after them.
    ThreadPool* pool;
};

// The first job of a thread prestart started: it starts up to two more of
// the threads kept places for, so that they come up side by side.
class ThreadPool::ThreadStarter : public Runnable {
public:
    explicit ThreadStarter(ThreadPool* pool) : pool(pool) {}
    void run() override { pool->startKept(2); }

private:
    // The pool outlives its threads' jobs: it ends only after them.
    ThreadPool* pool;
};

ThreadPool::Waker::~Waker()
{
    if (!thread.isNull())
        thread->context->wake();
}

ThreadPool::ThreadPool(ThreadSynchronizerPtr synchronizer, uint32_t min, uint32_t max)
    : sync(synchronizer), headSince(0), stagedSince(0), takers(0), recruits(0), creating(0), kept(0), minimum(min),
      maximum(max), count(0), idleTimeout(0)
{
    if (max < min)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (sync.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread synchronizer is required.");
}

ThreadPool::~ThreadPool()
{
    // Dropped after the mutex is released: a handle's destructor takes it.
    List<ThreadPtr> snapshot;
    List<ThreadPtr> ended;
    try {
        ScopedLock guard(sync->mutex);
        // The threads take the queued jobs as they finish theirs; the end
        // comes after. Deferred jobs may wait with every thread idle.
        moveStaged(ended);
        handOut(queue.size(), ended);
        awaitQueue(0, 0);
        awaitStarting();
        snapshot = threads;
        const List<ThreadPtr>& listed = snapshot;
        // Every thread learns of the end at once, then each acceptance is
        // waited for in turn (a running job is finished first).
        for (const ThreadPtr& thread : listed) {
            ThreadContext* ctx = thread->context.get();
            ctx->setStateCallback(nullptr, nullptr);
            // A job handed over without waiting is taken before the end
            // is posted: the post would replace it.
            ctx->waitCommandAccepted();
            ctx->postCommandAsync(ThreadContext::CMD_TERMINATE);
        }
        for (const ThreadPtr& thread : listed)
            thread->context->postCommand(ThreadContext::CMD_TERMINATE);
    } catch (...) {
        // A destructor only cleans up.
    }
    try {
        threads.clear();
        snapshot.clear();
        ended.clear();
    } catch (...) {
    }
}

void ThreadPool::setIdleTimeout(uint32_t seconds) noexcept
{
    Platform::atomicExchange(&idleTimeout, static_cast<int32_t>(seconds));
}

uint32_t ThreadPool::getIdleTimeout() const noexcept
{
    return static_cast<uint32_t>(Platform::atomicLoad(const_cast<int32_t*>(&idleTimeout)));
}

uint32_t ThreadPool::getThreadCount() const
{
    ScopedLock guard(sync->mutex);
    return count;
}

List<ThreadPtr> ThreadPool::getThreads() const
{
    ScopedLock guard(sync->mutex);
    return threads;
}

ThreadPtr ThreadPool::findIdle(List<ThreadPtr>* ended)
{
    List<ThreadPtr>::payload_type& listed = threads.getMutablePayload();
    for (auto it = listed.begin(); it != listed.end();) {
        ThreadContext* ctx = (*it)->context.get();
        if (ctx->state == ThreadContext::ENDED || !ctx->isAlive()) {
            if (ended == nullptr) {
                ++it;
                continue;
            }
            // An ended thread can never run a job again: keeping it listed
            // would leave the pool at its maximum with nothing to hand out.
            ended->push_back(*it);
            it = listed.erase(it);
            if (count > 0)
                --count;
            continue;
        }
        if ((ctx->state == ThreadContext::STARTED || ctx->state == ThreadContext::IDLE) && ctx->pending == nullptr)
            return *it;
        ++it;
    }
    return ThreadPtr();
}

ThreadPtr ThreadPool::takeThread(List<ThreadPtr>* ended)
{
    ThreadPtr found = findIdle(ended);
    if (found.isNull() && count < maximum) {
        // The job is handed over at once; the new worker takes it when it
        // first runs, so assignment never waits for a thread to start.
        found = smart_ptr<Thread>::create(sync, false);
        threads.add(found);
        ++count;
    }
    return found;
}

void ThreadPool::start(const ThreadPtr& thread, const RunnablePtr& r, bool async)
{
    // Every pooled thread reports its idle moments: there it takes the next
    // queued job or, beyond the minimum, may leave.
    thread->context->setStateCallback(&ThreadPool::workerStateChanged, this);
    // Choosing the thread and handing it the job in one critical section:
    // no idle tick can detach the chosen thread in between.
    thread->runLocked(r, async);
}

ThreadPtr ThreadPool::assignAndWaitExCalmly(RunnablePtr r, uint32_t timeout, bool async)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint64_t deadline = timeout == Thread::INFINITE ? 0 : Platform::getMonotonicMsec() + timeout;
    // Declared before the hold so that handles of ended threads are dropped
    // after the mutex is released (their destructor takes it).
    List<ThreadPtr> ended;
    MutexHold hold(sync->mutex);
    ThreadPtr found;
    bool joined = false;
    for (;;) {
        found = takeThread(&ended);
        if (!found.isNull())
            break;
        if (timeout == 0)
            return ThreadPtr();
        uint32_t remaining = Thread::INFINITE;
        if (timeout != Thread::INFINITE) {
            uint64_t now = Platform::getMonotonicMsec();
            if (now >= deadline)
                return ThreadPtr();
            remaining = static_cast<uint32_t>(deadline - now);
        }
        if (joined) {
            // A join answered but no thread is idle yet (one still has a
            // command pending): wait for the next state change rather than
            // spin on joins that answer at once.
            sync->stateCondition.wait(sync->mutex, remaining < RETRY_SLICE_MS ? remaining : RETRY_SLICE_MS);
            joined = false;
            continue;
        }
        bool any;
        {
            // The snapshot goes before the mutex is taken again: it may hold
            // the last handle of a thread that detached meanwhile, and that
            // handle's destructor takes the mutex.
            List<ThreadPtr> snapshot = threads;
            hold.unlock();
            any = Thread::joinAny(snapshot, remaining);
        }
        hold.lock();
        if (!any)
            return ThreadPtr();
        joined = true;
    }
    start(found, r, async);
    return found;
}

bool ThreadPool::submit(RunnablePtr r, uint32_t timeout)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (maximum == 0)
        return false;
    uint64_t deadline = timeout == Thread::INFINITE ? 0 : Platform::getMonotonicMsec() + timeout;
    // Dropped after the mutex is released: a handle's destructor takes it.
    List<ThreadPtr> ended;
    ScopedLock guard(sync->mutex);
    for (;;) {
        ThreadPtr thread = takeThread(&ended);
        if (!thread.isNull()) {
            start(thread, r, true);
            return true;
        }
        if (queue.size() < queueLimit()) {
            enqueue(r);
            return true;
        }
        // Waiting for half the queue to go, not for each job, spares the
        // submitter a wake-up per job.
        if (!awaitQueue(queueLimit() / 2, deadline))
            return false;
    }
}

bool ThreadPool::submitDeferred(RunnablePtr r, uint32_t timeout)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (maximum == 0)
        return false;
    const uint64_t now = Platform::getMonotonicMsec();
    std::vector<RunnablePtr> moving;
    {
        std::lock_guard<std::mutex> gathering(stagedLock);
        if (staged.empty())
            stagedSince = now;
        staged.push_back(r);
        if (staged.size() < stageSize() && now - stagedSince < HAND_OUT_DELAY_MS)
            return true;
        moving.swap(staged);
    }
    uint64_t deadline = timeout == Thread::INFINITE ? 0 : now + timeout;
    // Woken once the mutex is released (it is destroyed after the guard).
    Waker woken;
    // Dropped after the mutex is released: a handle's destructor takes it.
    List<ThreadPtr> ended;
    ScopedLock guard(sync->mutex);
    for (size_t i = 0; i < moving.size(); ++i) {
        if (!makeRoom(deadline, ended)) {
            // Only r is refused: the jobs before it were accepted and wait
            // at the head of the gathered ones.
            moving.pop_back();
            std::lock_guard<std::mutex> gathering(stagedLock);
            staged.insert(staged.begin(), moving.begin() + static_cast<std::ptrdiff_t>(i), moving.end());
            if (!staged.empty())
                stagedSince = now;
            return false;
        }
        enqueue(moving[i]);
    }
    // One thread taking the queued jobs is woken here; while the queue grows,
    // the threads taking it bring in more threads themselves (takeQueued), so
    // that the submitter, who sets the pace of short jobs, wakes a thread
    // only when none takes. A head that has waited HAND_OUT_DELAY_MS means
    // the takers are held up by long jobs: one more thread takes.
    const bool waited = !queue.empty() && Platform::getMonotonicMsec() - headSince >= HAND_OUT_DELAY_MS;
    if (waited || (takers == 0 && queue.size() >= batchSize()))
        woken.thread = handOutTaker(&ended);
    return true;
}

ThreadPtr ThreadPool::handOutTaker(List<ThreadPtr>* ended)
{
    ThreadPtr thread = takeThread(ended);
    if (thread.isNull())
        return thread;
    postQuietly(thread, smart_ptr<QueueTaker>::create(this));
    ++takers;
    ++recruits;
    return thread;
}

void ThreadPool::postQuietly(const ThreadPtr& thread, const RunnablePtr& job)
{
    ThreadContext* ctx = thread->context.get();
    ctx->setStateCallback(&ThreadPool::workerStateChanged, this);
    // An idle or a new thread: no command is pending there.
    ctx->job = job;
    ctx->postCommandQuietly(ThreadContext::CMD_RUN);
}

bool ThreadPool::startCounted(bool taker)
{
    ThreadPtr thread;
    try {
        thread = smart_ptr<Thread>::create(sync, false);
    } catch (...) {
        // No thread to be had now: the threads there are go on alone.
    }
    {
        ScopedLock guard(sync->mutex);
        --creating;
        if (thread.isNull()) {
            --count;
            if (taker) {
                --takers;
                --recruits;
            }
        } else {
            threads.add(thread);
            postQuietly(thread,
                        taker ? RunnablePtr(smart_ptr<QueueTaker>::create(this))
                              : RunnablePtr(smart_ptr<ThreadStarter>::create(this)));
        }
        // terminateAll and the destructor wait for the threads being started.
        sync->stateCondition.broadcast();
    }
    if (thread.isNull())
        return false;
    thread->context->wake();
    return true;
}

void ThreadPool::prestart()
{
    {
        ScopedLock guard(sync->mutex);
        if (count >= minimum)
            return;
        const uint32_t places = minimum - count;
        count += places;
        creating += places;
        kept += places - 1;
    }
    if (!startCounted(false))
        dropKept();
}

void ThreadPool::startKept(uint32_t threads)
{
    for (uint32_t i = 0; i < threads; ++i) {
        {
            ScopedLock guard(sync->mutex);
            if (kept == 0)
                return;
            --kept;
        }
        if (!startCounted(false)) {
            dropKept();
            return;
        }
    }
}

void ThreadPool::dropKept()
{
    // No thread could be started: the places kept for the others go too.
    ScopedLock guard(sync->mutex);
    count -= kept;
    creating -= kept;
    kept = 0;
    sync->stateCondition.broadcast();
}

RunnablePtr ThreadPool::takeQueued(bool first, Recruit* recruit)
{
    if (first)
        --recruits;
    if (queue.empty()) {
        --takers;
        return RunnablePtr();
    }
    RunnablePtr job = popQueued();
    // A batch still queued behind this job for every thread on its way to
    // take: the takers fall behind, and one more thread takes too. The
    // taker wakes or starts it, not the submitter, and once it has released
    // the mutex: starting a thread takes long, and everyone else waits for
    // the mutex meanwhile. A new thread's place is kept here (count). Ended
    // threads stay listed until the submitter's next pass, which drops
    // their handles outside the mutex.
    if (queue.size() >= batchSize() * (recruits + 1)) {
        recruit->idle = findIdle(nullptr);
        if (!recruit->idle.isNull()) {
            postQuietly(recruit->idle, smart_ptr<QueueTaker>::create(this));
        } else if (count < maximum) {
            recruit->create = true;
            ++count;
            ++creating;
        } else {
            return job;
        }
        ++takers;
        ++recruits;
    }
    return job;
}

bool ThreadPool::makeRoom(uint64_t deadline, List<ThreadPtr>& ended)
{
    while (queue.size() >= queueLimit()) {
        handOut(queue.size(), ended);
        if (queue.size() < queueLimit())
            break;
        if (!awaitQueue(queueLimit() / 2, deadline))
            return false;
    }
    return true;
}

void ThreadPool::moveStaged(List<ThreadPtr>& ended)
{
    std::vector<RunnablePtr> moving;
    {
        std::lock_guard<std::mutex> gathering(stagedLock);
        moving.swap(staged);
    }
    for (const RunnablePtr& job : moving) {
        makeRoom(0, ended);
        enqueue(job);
    }
}

void ThreadPool::releaseQueue()
{
    // Dropped after the mutex is released: a handle's destructor takes it.
    List<ThreadPtr> ended;
    ScopedLock guard(sync->mutex);
    moveStaged(ended);
    handOut(queue.size(), ended);
}

void ThreadPool::handOut(size_t jobs, List<ThreadPtr>& ended)
{
    for (; jobs > 0 && !queue.empty(); --jobs) {
        ThreadPtr thread = takeThread(&ended);
        if (thread.isNull())
            return;
        start(thread, popQueued(), true);
    }
}

RunnablePtr ThreadPool::takeShare()
{
    const size_t share = queue.size() / (count < 1 ? 1 : count);
    if (share <= 1)
        return popQueued();
    smart_ptr<JobShare> taken = smart_ptr<JobShare>::create();
    taken->jobs.reserve(share);
    for (size_t i = 0; i < share; ++i)
        taken->jobs.push_back(popQueued());
    return RunnablePtr(taken);
}

RunnablePtr ThreadPool::popQueued()
{
    RunnablePtr r = queue.front();
    queue.pop_front();
    headSince = Platform::getMonotonicMsec();
    const size_t left = queue.size();
    if (left == 0 || left == queueLimit() / 2)
        queueCondition.broadcast();
    return r;
}

void ThreadPool::enqueue(const RunnablePtr& r)
{
    if (queue.empty())
        headSince = Platform::getMonotonicMsec();
    queue.push_back(r);
}

uint32_t ThreadPool::batchSize() const noexcept
{
    return maximum < 1 ? 1 : maximum;
}

uint32_t ThreadPool::stageSize() const noexcept
{
    return maximum < 1 ? 2 : 2 * maximum;
}

uint32_t ThreadPool::queueLimit() const noexcept
{
    return maximum < 1 ? 16 : 16 * maximum;
}

void ThreadPool::awaitStarting()
{
    while (creating > 0)
        sync->stateCondition.wait(sync->mutex, RETRY_SLICE_MS);
}

bool ThreadPool::awaitQueue(size_t size, uint64_t deadline)
{
    while (queue.size() > size) {
        uint32_t slice = RETRY_SLICE_MS;
        if (deadline != 0) {
            uint64_t now = Platform::getMonotonicMsec();
            if (now >= deadline)
                return false;
            if (deadline - now < slice)
                slice = static_cast<uint32_t>(deadline - now);
        }
        queueCondition.wait(sync->mutex, slice);
    }
    return true;
}

ThreadPtr ThreadPool::assign(RunnablePtr r)
{
    ThreadPtr thread = assignCalmly(r);
    if (!thread.isNull())
        return thread;
    {
        ScopedLock guard(sync->mutex);
        thread = smart_ptr<Thread>::create(sync);
    }
    thread->run(r);
    return thread;
}

bool ThreadPool::terminateAll(uint32_t timeout)
{
    List<ThreadPtr> snapshot;
    // Dropped after the mutex is released: a handle's destructor takes it.
    List<ThreadPtr> ended;
    {
        ScopedLock guard(sync->mutex);
        moveStaged(ended);
        // Like the acceptances below, the queue is waited for without limit:
        // its jobs were promised a run. Deferred jobs may wait with every
        // thread idle.
        handOut(queue.size(), ended);
        awaitQueue(0, 0);
        awaitStarting();
        // The list may change while a post waits (a thread detaching itself):
        // the walk goes over a snapshot.
        snapshot = threads;
        const List<ThreadPtr>& listed = snapshot;
        for (const ThreadPtr& thread : listed) {
            // A job handed over without waiting is taken before the end
            // is posted: the post would replace it.
            thread->context->waitCommandAccepted();
            thread->context->postCommandAsync(ThreadContext::CMD_TERMINATE);
        }
        // Every thread was told before any acceptance is waited for, so
        // the threads end side by side.
        for (const ThreadPtr& thread : listed)
            thread->context->waitCommandAccepted();
    }
    return Thread::joinAll(snapshot, timeout);
}

void ThreadPool::workerStateChanged(ThreadContext* context, void* user, ThreadContext::CONDITION condition)
{
    try {
        if (condition != ThreadContext::IDLE)
            return;
        ThreadPool* pool = static_cast<ThreadPool*>(user);
        if (!pool->queue.empty()) {
            // The worker loop finds the job posted when the callback returns
            // and runs it without waiting for a wake-up.
            context->job = pool->takeShare();
            context->postCommandAsync(ThreadContext::CMD_RUN);
            return;
        }
        if (pool->count <= pool->minimum ||
            static_cast<uint32_t>(context->getIdleSeconds()) < pool->getIdleTimeout())
            return;
        context->postCommandAsync(ThreadContext::CMD_TERMINATE);
        // The leaving thread must not call back into a pool that may be gone
        // before it has ended.
        context->setStateCallback(nullptr, nullptr);
        List<ThreadPtr>::payload_type& listed = pool->threads.getMutablePayload();
        for (auto it = listed.begin(); it != listed.end(); ++it) {
            if ((*it)->context.peek() == context) {
                // The handle may be the last one: its destructor runs here,
                // in the worker, inside this callback.
                ThreadPtr removed = *it;
                listed.erase(it);
                --pool->count;
                break;
            }
        }
    } catch (...) {
        // Runs inside the worker's loop, which must go on.
    }
}

} // namespace orrin
