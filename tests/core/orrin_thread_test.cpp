/*
 * Exercises a pooled worker thread that is built on a shared synchronizer and given one job at a
 * time with run or runAsync. Jobs come from the shared test support: gated jobs that report
 * through latches when they start and finish and wait on a gate in between, and jobs that throw.
 * Tests hold a job at its gate to observe a busy thread, then open the gate and wait with the
 * static join functions. Thread construction, state callbacks and terminate commands are all done
 * while holding the synchronizer's mutex.
 */
#include "orrin_exception.h"
#include "orrin_scoped_lock.h"
#include "orrin_thread.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orrin::List;
using orrin::RunnablePtr;
using orrin::ScopedLock;
using orrin::smart_ptr;
using orrin::Thread;
using orrin::ThreadContext;
using orrin::ThreadPtr;
using orrin::ThreadSynchronizer;
using orrin::ThreadSynchronizerPtr;
using thread_test::Gate;
using thread_test::GatedJob;
using thread_test::Latch;
using thread_test::ThrowingJob;

class ThreadTest : public testing::Test {
protected:
    // Builds a worker on the fixture's synchronizer while holding its mutex, the same way the
    // error test builds one by hand.
    ThreadPtr start()
    {
        ScopedLock guard(sync->mutex);
        return smart_ptr<Thread>::create(sync);
    }
    // Any of the three pointers may be null, and the tests pass null for the steps they do not
    // watch or hold.
    static RunnablePtr job(Latch* started, Gate* gate, Latch* finished)
    {
        return RunnablePtr(smart_ptr<GatedJob>::create(started, gate, finished));
    }
    static List<ThreadPtr> list(std::initializer_list<ThreadPtr> threads) { return List<ThreadPtr>(threads); }

    // Every thread in a test shares this one synchronizer, so joins and state changes of all of
    // them go through the same mutex.
    ThreadSynchronizerPtr sync = smart_ptr<ThreadSynchronizer>::create();
};

TEST_F(ThreadTest, RunsJobsOneAfterAnother)
{
    ThreadPtr thread = start();
    EXPECT_EQ(thread->getState(), ThreadContext::STARTED);
    Latch finished;
    for (int i = 1; i <= 3; ++i) {
        // run returns without waiting; only the unbounded joinAll makes the latch count and the
        // IDLE state certain before they are checked.
        thread->run(job(nullptr, nullptr, &finished));
        ASSERT_TRUE(Thread::joinAll(list({thread}), Thread::INFINITE));
        EXPECT_EQ(finished.count(), i);
        EXPECT_EQ(thread->getState(), ThreadContext::IDLE);
    }
    // No join follows runAsync, so waiting on the latch for its fourth count is the only thing
    // that keeps the test alive until this job ends.
    thread->runAsync(job(nullptr, nullptr, &finished));
    finished.await(4);
}

TEST_F(ThreadTest, ArgumentAndStateErrors)
{
    try {
        ScopedLock guard(sync->mutex);
        Thread thread{ThreadSynchronizerPtr()};
        FAIL() << "thread without synchronizer";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Thread synchronizer is required.");
    }
    ThreadPtr thread = start();
    for (bool async : {false, true}) {
        try {
            // Both entry points must reject an empty job with the same code and message.
            async ? thread->runAsync(RunnablePtr()) : thread->run(RunnablePtr());
            FAIL() << "null job accepted";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
            EXPECT_STREQ(e.what(), "Thread main is required.");
        }
    }

    Gate gate;
    Latch started;
    thread->run(job(&started, &gate, nullptr));
    try {
        // The first job is held at its gate, so the thread is still busy and this second job must
        // be refused.
        thread->run(job(nullptr, nullptr, nullptr));
        FAIL() << "second job on a busy thread";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::STILL_RUNNING);
        EXPECT_STREQ(e.what(), "Thread is still running.");
    }
    gate.open();
    ASSERT_TRUE(Thread::joinAll(list({thread}), Thread::INFINITE));

    {
        ScopedLock guard(sync->mutex);
        // After the terminate command the context reports itself not alive, and the thread ends
        // for good, so even a valid job is refused afterwards.
        thread->getContext()->postCommand(ThreadContext::CMD_TERMINATE);
        EXPECT_FALSE(thread->getContext()->isAlive());
    }
    EXPECT_EQ(thread->getState(), ThreadContext::ENDED);
    EXPECT_THROW(thread->run(job(nullptr, nullptr, nullptr)), orrin::exception);
}

TEST_F(ThreadTest, JoinCountsOnlyRunningJobs)
{
    // An empty list, even with a zero timeout, counts as already joined.
    EXPECT_TRUE(Thread::joinAll(List<ThreadPtr>(), 0));
    ThreadPtr busy = start();
    ThreadPtr idle = start();
    // Neither thread has a job yet, so there is nothing to wait for and a zero timeout still
    // succeeds.
    EXPECT_TRUE(Thread::join(list({busy, idle}), 0, 0));

    Gate gate;
    Latch started;
    Latch finished;
    busy->run(job(&started, &gate, &finished));
    // The idle thread has no running job, so joinAny succeeds at once, while joinAll must fail and
    // keep failing while the gate stays shut.
    EXPECT_TRUE(Thread::joinAny(list({busy, idle}), 0));
    EXPECT_FALSE(Thread::joinAll(list({busy, idle}), 0));
    EXPECT_FALSE(Thread::joinAll(list({busy, idle}), 30));
    EXPECT_FALSE(Thread::joinAny(list({busy}), 30));
    gate.open();
    EXPECT_TRUE(Thread::joinAll(list({busy, idle}), Thread::INFINITE));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ThreadTest, JoinWaitsForJobsRunningAtTheCall)
{
    std::vector<ThreadPtr> threads;
    std::vector<std::unique_ptr<Gate>> gates;
    Latch finished;
    List<ThreadPtr> all;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(start());
        gates.emplace_back(new Gate());
        threads.back()->run(job(nullptr, gates.back().get(), &finished));
        all.add(threads.back());
    }
    // The gates open on another thread so that the join below starts while some or all of the jobs
    // are still blocked.
    std::thread opener([&gates] {
        for (auto& gate : gates)
            gate->open();
    });
    EXPECT_TRUE(Thread::join(all, 3, 60000));
    EXPECT_TRUE(Thread::joinAll(all, Thread::INFINITE));
    opener.join();
    EXPECT_EQ(finished.count(), 4);
}

// Joiners on one thread chain their records on it; one that gives up early
// unlinks its own record from between the others', which are still released.
TEST_F(ThreadTest, SeveralJoinersOnOneThread)
{
    ThreadPtr thread = start();
    Gate gate;
    Latch started;
    thread->run(job(&started, &gate, nullptr));
    // Waiting here ensures the job is running before any joiner registers on the thread.
    started.await(1);
    std::atomic<int> released{0};
    std::vector<std::thread> joiners;
    for (int i = 0; i < 2; ++i) {
        joiners.emplace_back([&] {
            if (Thread::joinAll(list({thread}), Thread::INFINITE))
                ++released;
        });
    }
    // This joiner gives up after its short timeout while the other two still wait; the later
    // joiner registers only after it has gone.
    std::thread impatient([&] { EXPECT_FALSE(Thread::joinAll(list({thread}), 20)); });
    impatient.join();
    std::thread later([&] {
        if (Thread::joinAll(list({thread}), 120000))
            ++released;
    });
    gate.open();
    for (std::thread& joiner : joiners)
        joiner.join();
    later.join();
    // Both early joiners and the later one must be released, which is three in all; the one that
    // timed out never counts.
    EXPECT_EQ(released.load(), 3);
}

TEST_F(ThreadTest, ThrowingJobLeavesTheThreadUsable)
{
    ThreadPtr thread = start();
    // One job is thrown for each value of the flag; after each the thread must be back to IDLE and
    // still accept the plain job that follows.
    for (bool standard : {true, false}) {
        thread->run(RunnablePtr(smart_ptr<ThrowingJob>::create(standard)));
        ASSERT_TRUE(Thread::joinAll(list({thread}), Thread::INFINITE));
        EXPECT_EQ(thread->getState(), ThreadContext::IDLE);
    }
    Latch finished;
    thread->run(job(nullptr, nullptr, &finished));
    ASSERT_TRUE(Thread::joinAll(list({thread}), Thread::INFINITE));
    EXPECT_EQ(finished.count(), 1);
}

// Dropping the last handle while its job runs does not wait for the job
// (the gate opens only after the handle is gone); the job still completes.
TEST_F(ThreadTest, DroppingTheHandleOfABusyThreadDoesNotWait)
{
    Gate gate;
    Latch started;
    Latch finished;
    {
        ThreadPtr thread = start();
        thread->run(job(&started, &gate, &finished));
        // Ensures the job is blocked at the gate before the last handle goes out of scope at the
        // closing brace.
        started.await(1);
    }
    gate.open();
    finished.await(1);
}

// Collects distinct state changes from the callback; the mutex guards it because the worker thread
// writes while the test thread later reads.
struct Transitions {
    std::mutex mutex;
    std::vector<int> seen;
};

void record(ThreadContext*, void* user, ThreadContext::CONDITION condition)
{
    // Idle ticks before the first job repeat STARTED; only changes count.
    if (condition == ThreadContext::STARTED)
        return;
    Transitions* transitions = static_cast<Transitions*>(user);
    std::lock_guard<std::mutex> guard(transitions->mutex);
    // Only appends when the condition differs from the last one recorded, so repeated reports of
    // the same state count once.
    if (transitions->seen.empty() || transitions->seen.back() != condition)
        transitions->seen.push_back(condition);
}

TEST_F(ThreadTest, StateCallbackSeesEveryChange)
{
    Transitions transitions;
    ThreadPtr thread = start();
    {
        ScopedLock guard(sync->mutex);
        // The callback is installed under the synchronizer's mutex so it is in place before the
        // first job is run.
        thread->getContext()->setStateCallback(&record, &transitions);
    }
    thread->run(job(nullptr, nullptr, nullptr));
    ASSERT_TRUE(Thread::joinAll(list({thread}), Thread::INFINITE));
    {
        ScopedLock guard(sync->mutex);
        thread->getContext()->postCommand(ThreadContext::CMD_TERMINATE);
    }
    std::lock_guard<std::mutex> guard(transitions.mutex);
    // With STARTED filtered and repeats dropped, one job followed by terminate must yield exactly
    // RUNNING, IDLE, ENDED in that order.
    EXPECT_EQ(transitions.seen, std::vector<int>({ThreadContext::RUNNING, ThreadContext::IDLE, ThreadContext::ENDED}));
}

} // namespace
