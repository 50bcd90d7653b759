/*
 * Runs one worker thread's command loop and lets other threads post commands to it under the
 * synchronizer's mutex. A poster sets the state, points pending at a command cell and signals
 * commandCondition. main() holds the mutex, reads the cell, writes CMD_ACCEPTED into it and clears
 * pending, which releases posters waiting on stateCondition. A run command hands over job, which
 * runs without the mutex; finishJob then settles the join records and reports IDLE. The optional
 * callback sees each reported state with the mutex held, and a terminate command ends the loop.
 */
#include "orrin_thread_context.h"

#include "orrin_logger.h"
#include "orrin_platform.h"
#include "orrin_system.h"
#include "orrin_thread.h"

#include <exception>
#include <typeinfo>

namespace orrin {

// Every context's join mutex and condition start out as these shared objects, so one condition is
// broadcast whenever any job finishes.
smart_ptr<PrimitiveMutex> ThreadContext::c_jmutex = smart_ptr<PrimitiveMutex>::create();
smart_ptr<CondVar> ThreadContext::c_jcond = smart_ptr<CondVar>::create();

namespace {

// Idle workers wake this often for the idle tick.
constexpr uint32_t IDLE_TICK_MS = 2000;
// Posters re-check their condition at least this often.
constexpr uint32_t POST_SLICE_MS = 1000;

// Set by main() on the worker's own thread and cleared when it ends, so it is null on any other
// thread.
thread_local ThreadContext* currentContext = nullptr;

uint32_t monotonicSeconds()
{
    // Truncates to whole seconds: 2999 ms gives 2.
    return static_cast<uint32_t>(Platform::getMonotonicMsec() / 1000);
}

// The job's class name as the type information gives it, without a
// leading '*'.
const char* jobTypeName(const RunnablePtr& job)
{
    if (job.isNull())
        return "unknown thread context class";
    const char* name = typeid(*job.peek()).name();
    return *name == '*' ? name + 1 : name;
}

void logJobException(const RunnablePtr& job, const char* what)
{
    // If neither lookup yields an enabled logger, the exception goes unreported.
    Logger* logger = System::getEnabledLogger(nullptr, 6, 0x4004);
    if (logger == nullptr)
        logger = System::getEnabledLogger(nullptr, 4, 0x4401);
    if (logger == nullptr)
        return;
    if (what != nullptr)
        System::reportf(logger, 12, 0x4004, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Received an exception from thread '%s::main()'. %s", jobTypeName(job), what);
    else
        System::reportf(logger, 12, 0x4004, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Received an exception from thread '%s::main()'.", jobTypeName(job));
}

} // namespace

ThreadContext::ThreadContext()
    : threadId(),
      pending(nullptr),
      ownCommand(CMD_ACCEPTED),
      callback(nullptr),
      callbackUser(nullptr),
      state(CONSTRUCTED),
      stateTime(0),
      jcond(c_jcond),
      jmutex(c_jmutex),
      joinRecords(nullptr),
      exited(false),
      busy(false),
      inCallback(false)
{
}

ThreadContext::~ThreadContext() = default;

ThreadContext* ThreadContext::current() noexcept
{
    return currentContext;
}

void ThreadContext::setStateCallback(StateCallback function, void* user) noexcept
{
    callback = function;
    callbackUser = user;
}

int32_t ThreadContext::getIdleSeconds() const noexcept
{
    if (state != STARTED && state != IDLE)
        return 0;
    // Seconds since the last state stamp, as an unsigned difference: stamped at 100 and now 130
    // gives 30.
    return static_cast<int32_t>(monotonicSeconds() - stateTime);
}

bool ThreadContext::hasJob() const noexcept
{
    if (exited)
        return false;
    // True while a job runs, or while a run command is posted but not yet taken.
    return busy || (state == RUN_POSTED && pending != nullptr && *pending == CMD_RUN);
}

void ThreadContext::notify(int32_t condition)
{
    if (callback == nullptr)
        return;
    inCallback = true;
    try {
        callback(this, callbackUser, static_cast<CONDITION>(condition));
    } catch (...) {
        // A failing callback must not take the worker down with it.
    }
    inCallback = false;
}

void ThreadContext::postCommand(int32_t cmd)
{
    // The state is updated even when no synchronizer is set and the command cannot be delivered.
    if (state != ENDED) {
        if (cmd == CMD_RUN)
            state = RUN_POSTED;
        else if (cmd == CMD_TERMINATE)
            state = TERMINATE_REQUESTED;
    }
    if (sync.isNull() || state == ENDED || exited)
        return;
    // The caller must hold sync->mutex, because the wait releases and retakes it. The cell lives
    // in this frame, so pending must not point at it after return.
    int32_t cell = cmd;
    pending = &cell;
    commandCondition.broadcast();
    // Stops when the worker took the command, has ended, or a later post
    // replaced this one (the worker will never see this cell then).
    while (cell != CMD_ACCEPTED && !exited && pending == &cell)
        sync->stateCondition.wait(sync->mutex, POST_SLICE_MS);
    // Clears pending only if it still names this cell, for example when the loop ended on exited.
    // A later post's pointer is left alone.
    if (pending == &cell)
        pending = nullptr;
}

void ThreadContext::postCommandAsync(int32_t cmd)
{
    if (postCommandQuietly(cmd))
        commandCondition.broadcast();
}

bool ThreadContext::postCommandQuietly(int32_t cmd)
{
    if (state != ENDED) {
        if (cmd == CMD_RUN)
            state = RUN_POSTED;
        else if (cmd == CMD_TERMINATE)
            state = TERMINATE_REQUESTED;
    }
    if (sync.isNull() || state == ENDED || exited)
        return false;
    // The member cell outlives the call, so the worker can accept it after the poster has
    // returned.
    ownCommand = cmd;
    pending = &ownCommand;
    return true;
}

void ThreadContext::wake()
{
    commandCondition.broadcast();
}

int32_t ThreadContext::waitCommandAccepted()
{
    // Returns the state, which is ENDED once the worker has terminated.
    while (!sync.isNull() && state != ENDED && !exited && pending != nullptr && *pending != CMD_ACCEPTED)
        sync->stateCondition.wait(sync->mutex, POST_SLICE_MS);
    return state;
}

void ThreadContext::registerJoin(JoinRecord* record) noexcept
{
    // Pushes the record at the head of a doubly linked list; record->context marks membership.
    record->prev = nullptr;
    record->next = joinRecords;
    if (joinRecords != nullptr)
        joinRecords->prev = record;
    joinRecords = record;
    record->context = this;
}

void ThreadContext::unregisterJoin(JoinRecord* record) noexcept
{
    // Leaves alone a record that finishJob already cleared or that belongs to another context.
    if (record->context != this)
        return;
    if (record->prev != nullptr)
        record->prev->next = record->next;
    else
        joinRecords = record->next;
    if (record->next != nullptr)
        record->next->prev = record->prev;
    record->context = nullptr;
}

void ThreadContext::runJob(RunnablePtr& taken)
{
    // Exceptions from the job, and from logging them, are swallowed so the loop carries on.
    try {
        taken->run();
    } catch (const std::exception& e) {
        try {
            logJobException(taken, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            logJobException(taken, nullptr);
        } catch (...) {
        }
    }
}

void ThreadContext::finishJob()
{
    // Lock order: the join mutex before the synchronizer's.
    jmutex->lock();
    // Returns with the synchronizer's mutex still held, because main() unlocked it before the job
    // and its loop expects it held.
    sync->mutex.lock();
    stateTime = monotonicSeconds();
    busy = false;
    // A terminate posted during the job keeps TERMINATE_REQUESTED instead of IDLE.
    if (!(pending != nullptr && *pending == CMD_TERMINATE))
        state = IDLE;
    for (JoinRecord* record = joinRecords; record != nullptr; record = record->next) {
        // Each joiner's counter drops by one: a joiner counting 3 threads sees 2.
        --*record->counter;
        record->context = nullptr;
    }
    joinRecords = nullptr;
    notify(state);
    jcond->broadcast();
    sync->stateCondition.broadcast();
    jmutex->unlock();
}

void ThreadContext::main()
{
    // Without a synchronizer, the worker returns at once and never reports a state.
    if (sync.isNull())
        return;
    currentContext = this;
    ThreadSynchronizer& s = *sync;
    s.mutex.lock();
    threadId = Platform::getCurrentThreadId();
    stateTime = monotonicSeconds();
    // A command posted before the worker ran keeps its state; the loop
    // below takes it at once.
    if (state == CONSTRUCTED)
        state = STARTED;
    notify(state);
    s.stateCondition.broadcast();
    // This is the state restored after an unknown command: STARTED until the first job finishes,
    // then IDLE.
    int32_t rest = STARTED;
    for (;;) {
        if (pending == nullptr) {
            // If the wait times out with nothing posted, the callback gets the unchanged state as
            // an idle tick.
            commandCondition.wait(s.mutex, IDLE_TICK_MS);
            if (callback != nullptr && pending == nullptr)
                notify(state);
            continue;
        }
        int32_t command = *pending;
        if (command == CMD_TERMINATE) {
            // Per-thread state of other libraries is freed before the end
            // is reported: whoever waits for it may go on to end the
            // process before this detached thread's own destructors run.
            // Nobody posts meanwhile: posters wait for the acceptance.
            s.mutex.unlock();
            Thread::runEndHooks();
            s.mutex.lock();
            *pending = CMD_ACCEPTED;
            pending = nullptr;
            state = ENDED;
            exited = true;
            notify(state);
            s.stateCondition.broadcast();
            s.mutex.unlock();
            currentContext = nullptr;
            return;
        }
        if (command == CMD_RUN) {
            // The job is taken while the mutex is held, so a poster may set the next job as soon
            // as this command is accepted.
            RunnablePtr taken(job);
            job.release();
            *pending = CMD_ACCEPTED;
            pending = nullptr;
            state = RUNNING;
            busy = true;
            notify(state);
            s.stateCondition.broadcast();
            s.mutex.unlock();
            if (!taken.isNull())
                runJob(taken);
            // Drops the job's reference before finishJob takes the mutexes.
            taken.release();
            finishJob();
            rest = IDLE;
            continue;
        }
        // Any other command is acknowledged only by clearing pending, which also ends a waiting
        // poster's loop.
        pending = nullptr;
        state = rest;
        notify(state);
    }
}

} // namespace orrin
