/*
 * Runs jobs on detached worker threads, each controlled through a shared ThreadContext and its
 * synchronizer's mutex and condition. A Thread handle creates the context and the pthread, and can
 * wait until the worker reports it has started. It then posts run and terminate commands under
 * that mutex; run waits for its command to be accepted, while runAsync does not. join waits on one
 * process-wide mutex and condition until enough listed threads have no job. A small fixed table of
 * end hooks accepts each hook once, and the hooks run without locking.
 */
#include "orrin_thread.h"

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace orrin {

namespace {

// Joiners re-check their counter at least this often.
constexpr uint32_t JOIN_SLICE_MS = 1000;

constexpr size_t MAX_END_HOOKS = 8;
std::atomic<void (*)()> g_endHooks[MAX_END_HOOKS];
std::atomic<size_t> g_endHookCount{0};
std::mutex g_endHookMutex;

} // namespace

void Thread::addEndHook(void (*hook)())
{
    if (hook == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread end hook is required.");
    std::lock_guard<std::mutex> guard(g_endHookMutex);
    const size_t count = g_endHookCount.load(std::memory_order_acquire);
    // Registering the same hook twice is a no-op and uses no second slot.
    for (size_t i = 0; i < count; ++i) {
        if (g_endHooks[i].load(std::memory_order_relaxed) == hook)
            return;
    }
    if (count == MAX_END_HOOKS)
        ORRIN_RAISE(ErrorCode::TOO_MANY, "Too many thread end hooks.");
    g_endHooks[count].store(hook, std::memory_order_relaxed);
    // The slot is stored before the count is published with release, so runEndHooks, which reads
    // the count with acquire and takes no lock, calls only hooks whose slot is already filled.
    g_endHookCount.store(count + 1, std::memory_order_release);
}

void Thread::runEndHooks() noexcept
{
    const size_t count = g_endHookCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i)
        g_endHooks[i].load(std::memory_order_relaxed)();
}

Thread::Thread(ThreadSynchronizerPtr sync) : Thread(std::move(sync), true) {}

Thread::Thread(ThreadSynchronizerPtr sync, bool awaitStart)
{
    if (sync.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread synchronizer is required.");
    context = smart_ptr<ThreadContext>::create();
    context->sync = sync;
    create(awaitStart);
}

Thread::~Thread()
{
    try {
        ThreadContext* ctx = context.peek();
        // More holders than this handle and the worker: someone else still
        // uses the context and decides its end.
        if (ctx != nullptr && !ctx->sync.isNull() && context.getRefCount() <= 2) {
            ThreadSynchronizer& s = *ctx->sync;
            if (ThreadContext::current() == ctx) {
                // The handle dies in the worker itself: it cannot wait for
                // its own acceptance. Inside a state callback it already
                // holds the mutex.
                if (ctx->inCallback) {
                    ctx->postCommandAsync(ThreadContext::CMD_TERMINATE);
                } else {
                    ScopedLock guard(s.mutex);
                    ctx->postCommandAsync(ThreadContext::CMD_TERMINATE);
                }
            } else {
                ScopedLock guard(s.mutex);
                // From another thread it first waits for any pending command; a worker still
                // running a job is told to terminate without waiting, while in any other state the
                // handle waits for the terminate to be accepted.
                if (ctx->waitCommandAccepted() == ThreadContext::RUNNING)
                    ctx->postCommandAsync(ThreadContext::CMD_TERMINATE);
                else
                    ctx->postCommand(ThreadContext::CMD_TERMINATE);
            }
        }
    } catch (...) {
        // A destructor only cleans up.
    }
    context.release();
}

void* Thread::startRoutine(void* context)
{
    // The worker's own reference, made before the thread started, keeps the
    // context alive whenever the handle is dropped.
    smart_ptr<ThreadContext>* given = static_cast<smart_ptr<ThreadContext>*>(context);
    // The heap copy is taken over and deleted at once; from here the worker's reference lives in
    // own for the whole of main.
    smart_ptr<ThreadContext> own(*given);
    delete given;
    own->main();
    return nullptr;
}

void Thread::create(bool awaitStart)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at pthread_attr_init().");
    if (pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) != 0) {
        pthread_attr_destroy(&attributes);
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at pthread_attr_setdetachstate().");
    }
    pthread_t id;
    // The reference is heap-allocated because it must outlive this frame until the worker takes
    // it; if the thread cannot be created it is deleted here.
    smart_ptr<ThreadContext>* given = new smart_ptr<ThreadContext>(context);
    if (pthread_create(&id, &attributes, &Thread::startRoutine, given) != 0) {
        delete given;
        pthread_attr_destroy(&attributes);
        ORRIN_RAISE(ErrorCode::THREAD_CREATE_FAILED, NO_MESSAGE);
    }
    pthread_attr_destroy(&attributes);
    if (!awaitStart)
        return;
    ThreadContext* ctx = context.get();
    ThreadSynchronizer& s = *ctx->sync;
    // Waits in slices of at most a second until the worker reports STARTED or IDLE.
    while (ctx->state != ThreadContext::STARTED && ctx->state != ThreadContext::IDLE)
        s.stateCondition.wait(s.mutex, JOIN_SLICE_MS);
}

void Thread::runLocked(RunnablePtr r, bool async)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread main is required.");
    ThreadContext* ctx = context.get();
    // The caller holds the synchronizer mutex; a new job is taken only after the previous command
    // is accepted and only in STARTED, IDLE or CONSTRUCTED, otherwise the call raises
    // STILL_RUNNING.
    int32_t state = ctx->waitCommandAccepted();
    if (state != ThreadContext::STARTED && state != ThreadContext::IDLE && state != ThreadContext::CONSTRUCTED)
        ORRIN_RAISE(ErrorCode::STILL_RUNNING, "Thread is still running.");
    ctx->job = r;
    if (async)
        ctx->postCommandAsync(ThreadContext::CMD_RUN);
    else
        ctx->postCommand(ThreadContext::CMD_RUN);
}

void Thread::run(RunnablePtr r)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread main is required.");
    ScopedLock guard(context->sync->mutex);
    runLocked(r, false);
}

void Thread::runAsync(RunnablePtr r)
{
    if (r.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Thread main is required.");
    ScopedLock guard(context->sync->mutex);
    runLocked(r, true);
}

int32_t Thread::getState() const
{
    ThreadContext* ctx = context.get();
    ScopedLock guard(ctx->sync->mutex);
    return ctx->state;
}

bool Thread::join(const List<ThreadPtr>& threads, uint32_t count, uint32_t timeout)
{
    // A list with no reference count, an empty list or a count of 0 counts as already joined.
    if (threads.getRefCount() == 0 || threads.empty() || count == 0)
        return true;
    uint64_t deadline = timeout == INFINITE ? 0 : Platform::getMonotonicMsec() + timeout;
    // Every listed context refers to the same process-wide join objects.
    smart_ptr<PrimitiveMutex> jmutex = ThreadContext::c_jmutex;
    smart_ptr<CondVar> jcond = ThreadContext::c_jcond;
    ScopedLock joinGuard(*jmutex);

    uint32_t n = static_cast<uint32_t>(threads.size());
    // Example: five threads and count 2 give target 3, so the call succeeds once at most three
    // still have a job; a count above the list size makes the target 0, meaning all of them.
    uint32_t target = count > n ? 0 : n - count;
    // The worker's bookkeeping after a job needs the join mutex, which is
    // held from here on, so a job found running stays counted until its
    // record is registered.
    std::vector<ThreadContext*> running;
    running.reserve(n);
    for (const ThreadPtr& thread : threads) {
        ThreadContext* ctx = thread->context.get();
        ScopedLock guard(ctx->sync->mutex);
        if (ctx->hasJob())
            running.push_back(ctx);
    }
    uint32_t counter = static_cast<uint32_t>(running.size());
    if (counter <= target)
        return true;

    std::vector<ThreadContext::JoinRecord> records(running.size());
    for (size_t i = 0; i < running.size(); ++i) {
        records[i].counter = &counter;
        ScopedLock guard(running[i]->sync->mutex);
        running[i]->registerJoin(&records[i]);
    }
    // An infinite timeout waits in slices of a second; otherwise each wait lasts for the time
    // left, and the loop ends at the deadline.
    while (counter > target) {
        if (timeout == INFINITE) {
            jcond->wait(*jmutex, JOIN_SLICE_MS);
            continue;
        }
        uint64_t now = Platform::getMonotonicMsec();
        if (now >= deadline)
            break;
        jcond->wait(*jmutex, static_cast<uint32_t>(deadline - now));
    }
    for (size_t i = 0; i < records.size(); ++i) {
        // A record with no context is skipped; the others are removed under their thread's mutex
        // before the records and the counter on this stack go out of scope.
        ThreadContext* ctx = records[i].context;
        if (ctx == nullptr)
            continue;
        ScopedLock guard(ctx->sync->mutex);
        ctx->unregisterJoin(&records[i]);
    }
    return counter <= target;
}

} // namespace orrin
