#include "orrin_exception.h"
#include "orrin_scoped_lock.h"
#include "orrin_thread_pool.h"
#include "thread_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orrin::List;
using orrin::RunnablePtr;
using orrin::smart_ptr;
using orrin::Thread;
using orrin::ThreadContext;
using orrin::ThreadPool;
using orrin::ThreadPtr;
using orrin::ThreadSynchronizer;
using orrin::ThreadSynchronizerPtr;
using thread_test::Gate;
using thread_test::GatedJob;
using thread_test::Latch;
using thread_test::ThrowingJob;

RunnablePtr job(Latch* started, Gate* gate, Latch* finished)
{
    return RunnablePtr(smart_ptr<GatedJob>::create(started, gate, finished));
}

List<ThreadPtr> list(const ThreadPtr& thread)
{
    return List<ThreadPtr>({thread});
}

// Keeps track of how many jobs run at once and waits at a gate.
class CountingJob : public orrin::Runnable {
public:
    CountingJob(std::atomic<int>* running, std::atomic<int>* peak, Latch* started, Gate* gate, Latch* finished)
        : running(running), peak(peak), started(started), gate(gate), finished(finished)
    {
    }
    void run() override
    {
        int now = ++*running;
        int seen = peak->load();
        while (now > seen && !peak->compare_exchange_weak(seen, now)) {
        }
        started->hit();
        gate->pass();
        --*running;
        finished->hit();
    }

private:
    std::atomic<int>* running;
    std::atomic<int>* peak;
    Latch* started;
    Gate* gate;
    Latch* finished;
};

class ThreadPoolTest : public testing::Test {
protected:
    ThreadSynchronizerPtr sync = smart_ptr<ThreadSynchronizer>::create();
};

TEST_F(ThreadPoolTest, ConstructionErrors)
{
    try {
        ThreadPool pool(sync, 3, 2);
        FAIL() << "maximum below minimum";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
    try {
        ThreadPool pool(ThreadSynchronizerPtr(), 0, 2);
        FAIL() << "no synchronizer";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Thread synchronizer is required.");
    }
    ThreadPool pool(sync, 0, 2);
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_THROW(pool.assignCalmly(RunnablePtr()), orrin::exception);
    pool.setIdleTimeout(300);
    EXPECT_EQ(pool.getIdleTimeout(), 300u);
}

// Six jobs assigned without time limit from one thread: two start, the
// third assignment waits until the gate lets jobs end, and no more than two
// ever run at once.
TEST_F(ThreadPoolTest, SixJobsOnAtMostTwoThreads)
{
    ThreadPool pool(sync, 0, 2);
    pool.setIdleTimeout(300);
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> assigned{0};
    Latch started;
    Gate gate;
    Latch finished;
    std::thread assigner([&] {
        for (int i = 0; i < 6; ++i) {
            ThreadPtr thread = pool.assignAndWaitCalmly(
                RunnablePtr(smart_ptr<CountingJob>::create(&running, &peak, &started, &gate, &finished)),
                Thread::INFINITE);
            if (thread.isNull())
                break;
            ++assigned;
        }
    });
    started.await(2);
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(pool.getThreadCount(), 2u);
    gate.open();
    assigner.join();
    finished.await(6);
    EXPECT_EQ(assigned.load(), 6);
    EXPECT_EQ(peak.load(), 2);
    EXPECT_LE(pool.getThreadCount(), 2u);
    EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
}

TEST_F(ThreadPoolTest, AtTheMaximumWaitsOnlyAsLongAsAsked)
{
    ThreadPool pool(sync, 0, 1);
    pool.setIdleTimeout(300);
    Gate gate;
    Latch started;
    Latch finished;
    ThreadPtr busy = pool.assignCalmly(job(&started, &gate, &finished));
    ASSERT_FALSE(busy.isNull());
    EXPECT_TRUE(pool.assignCalmly(job(nullptr, nullptr, nullptr)).isNull());
    EXPECT_TRUE(pool.assignAndWaitCalmly(job(nullptr, nullptr, nullptr), 30).isNull());

    // A waiting assignment gets the thread once its job ends.
    ThreadPtr second;
    std::thread assigner([&] { second = pool.assignAndWaitCalmly(job(nullptr, nullptr, &finished), 120000); });
    gate.open();
    assigner.join();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.peek(), busy.peek());
    finished.await(2);
    EXPECT_EQ(pool.getThreadCount(), 1u);
}

TEST_F(ThreadPoolTest, AsyncAssignmentAndStandaloneOverflow)
{
    ThreadPool pool(sync, 0, 1);
    Gate gate;
    Latch started;
    Latch finished;
    ThreadPtr pooled = pool.assignAndWaitExCalmly(job(&started, &gate, &finished), 0, true);
    ASSERT_FALSE(pooled.isNull());
    started.await(1);
    // The pool is full: assign runs the job on a thread of its own.
    ThreadPtr extra = pool.assign(job(nullptr, nullptr, &finished));
    ASSERT_FALSE(extra.isNull());
    EXPECT_NE(extra.peek(), pooled.peek());
    EXPECT_EQ(pool.getThreadCount(), 1u);
    EXPECT_EQ(pool.getThreads().size(), 1u);
    finished.await(1);
    gate.open();
    finished.await(2);
}

TEST_F(ThreadPoolTest, ThrowingJobLeavesThePooledThreadUsable)
{
    ThreadPool pool(sync, 0, 1);
    pool.setIdleTimeout(300);
    ThreadPtr first = pool.assignCalmly(RunnablePtr(smart_ptr<ThrowingJob>::create(true)));
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(Thread::joinAll(list(first), Thread::INFINITE));
    Latch finished;
    ThreadPtr second = pool.assignCalmly(job(nullptr, nullptr, &finished));
    EXPECT_EQ(second.peek(), first.peek());
    finished.await(1);
}

TEST_F(ThreadPoolTest, SurplusThreadsLeaveAfterTheirJobWithIdleTimeoutZero)
{
    ThreadPool pool(sync, 0, 4);
    Latch finished;
    ThreadPtr thread = pool.assignCalmly(job(nullptr, nullptr, &finished));
    ASSERT_FALSE(thread.isNull());
    ASSERT_TRUE(Thread::joinAll(list(thread), Thread::INFINITE));
    // The thread detached itself in the callback right after its job.
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_TRUE(pool.getThreads().empty());
    EXPECT_EQ(thread->getState() == ThreadContext::TERMINATE_REQUESTED || thread->getState() == ThreadContext::ENDED,
              true);
}

// With an idle time-out above zero a surplus thread stays after its job and
// leaves at a later idle tick.
TEST_F(ThreadPoolTest, SurplusThreadsLeaveAtAnIdleTickAfterTheTimeout)
{
    ThreadPool pool(sync, 0, 2);
    pool.setIdleTimeout(1);
    Latch finished;
    ThreadPtr thread = pool.assignCalmly(job(nullptr, nullptr, &finished));
    ASSERT_FALSE(thread.isNull());
    ASSERT_TRUE(Thread::joinAll(list(thread), Thread::INFINITE));
    EXPECT_EQ(pool.getThreadCount(), 1u);
    for (int i = 0; i < 600 && pool.getThreadCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pool.getThreadCount(), 0u);
    EXPECT_TRUE(pool.getThreads().empty());
}

TEST_F(ThreadPoolTest, ThreadsOfTheMinimumStay)
{
    ThreadPool pool(sync, 2, 4);
    Gate gate;
    Latch started;
    Latch finished;
    ThreadPtr a = pool.assignCalmly(job(&started, &gate, &finished));
    ThreadPtr b = pool.assignCalmly(job(&started, &gate, &finished));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NE(a.peek(), b.peek());
    gate.open();
    List<ThreadPtr> both({a, b});
    ASSERT_TRUE(Thread::joinAll(both, Thread::INFINITE));
    EXPECT_EQ(pool.getThreadCount(), 2u);
    EXPECT_EQ(a->getState(), ThreadContext::IDLE);
    EXPECT_EQ(b->getState(), ThreadContext::IDLE);
}

// prestart brings the pool up to its minimum before any job: the threads
// come up idle, the jobs given next run on them without a new thread, and
// a pool ended while its threads are still starting waits for them.
TEST_F(ThreadPoolTest, PrestartBringsThePoolUpToItsMinimum)
{
    for (uint32_t minimum : {0u, 1u, 5u}) {
        for (bool endAtOnce : {false, true}) {
            SCOPED_TRACE(testing::Message() << "minimum " << minimum << (endAtOnce ? ", ended at once" : ""));
            // Declared before the pool, so that they outlive its jobs.
            Gate gate;
            Latch started;
            ThreadPool pool(sync, minimum, 8);
            pool.prestart();
            EXPECT_EQ(pool.getThreadCount(), minimum);
            if (!endAtOnce) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                auto allIdle = [&] {
                    List<ThreadPtr> threads = pool.getThreads();
                    if (threads.size() != minimum)
                        return false;
                    for (const ThreadPtr& thread : threads) {
                        const int32_t state = thread->getState();
                        if (state != ThreadContext::STARTED && state != ThreadContext::IDLE)
                            return false;
                    }
                    return true;
                };
                while (!allIdle() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_TRUE(allIdle());
                for (uint32_t i = 0; i < minimum; ++i)
                    EXPECT_FALSE(pool.assignCalmly(job(&started, &gate, nullptr)).isNull());
                EXPECT_TRUE(started.awaitFor(static_cast<int>(minimum), std::chrono::seconds(10)));
                EXPECT_EQ(pool.getThreadCount(), minimum);
                gate.open();
            }
            EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        }
    }
}

// Per-thread state of other libraries is freed by end hooks, which every
// worker runs before terminateAll can return: a process that exits right
// after it leaves nothing of those threads behind.
thread_local bool t_ranJob = false;
std::atomic<int> g_hooksAfterJob{0};
void countHookAfterJob()
{
    if (t_ranJob)
        ++g_hooksAfterJob;
}

class MarkingJob : public orrin::Runnable {
public:
    MarkingJob(Latch* started, Gate* gate) : started(started), gate(gate) {}
    void run() override
    {
        t_ranJob = true;
        started->hit();
        gate->pass();
    }

private:
    Latch* started;
    Gate* gate;
};

TEST_F(ThreadPoolTest, EveryWorkerRunsTheEndHooksOnceBeforeTerminateAllReturns)
{
    test_support::expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Thread end hook is required.",
                              [] { Thread::addEndHook(nullptr); });
    // The hook stays for the process: a repeated run counts from 0 again.
    g_hooksAfterJob = 0;
    // Added twice, it runs once per thread.
    Thread::addEndHook(&countHookAfterJob);
    Thread::addEndHook(&countHookAfterJob);
    ThreadPool pool(sync, 0, 3);
    Latch started;
    Gate gate;
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(pool.assignCalmly(RunnablePtr(smart_ptr<MarkingJob>::create(&started, &gate))).isNull());
    started.await(3);
    EXPECT_EQ(g_hooksAfterJob.load(), 0);
    gate.open();
    EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
    EXPECT_EQ(g_hooksAfterJob.load(), 3);
}

// After terminateAll the ended threads are of no use: the next assignment
// drops them and starts a new thread instead of spinning on them.
TEST_F(ThreadPoolTest, AssignmentAfterTerminateAllStartsAFreshThread)
{
    ThreadPool pool(sync, 0, 1);
    pool.setIdleTimeout(300);
    Latch finished;
    ThreadPtr first = pool.assignCalmly(job(nullptr, nullptr, &finished));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
    EXPECT_EQ(first->getState(), ThreadContext::ENDED);
    EXPECT_EQ(pool.getThreads().size(), 1u);
    ThreadPtr second = pool.assignAndWaitCalmly(job(nullptr, nullptr, &finished), Thread::INFINITE);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.peek(), first.peek());
    finished.await(2);
    EXPECT_EQ(pool.getThreadCount(), 1u);
    EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
    EXPECT_FALSE(pool.assignCalmly(job(nullptr, nullptr, &finished)).isNull());
    finished.await(3);
}

// A job handed over without waiting may still wait for its worker when the
// end is posted; it runs all the same, whether the pool is terminated or
// destroyed. Many rounds of handing every worker a job and ending at once
// catch the workers before they took their jobs.
TEST_F(ThreadPoolTest, JobsHandedOverWithoutWaitingRunBeforeTheEnd)
{
    constexpr int ROUNDS = 50;
    constexpr int WORKERS = 4;
    Latch finished;
    for (int round = 0; round < ROUNDS; ++round) {
        ThreadPool pool(sync, WORKERS, WORKERS);
        for (int i = 0; i < 2 * WORKERS; ++i) {
            ThreadPtr thread = pool.assignAndWaitExCalmly(job(nullptr, nullptr, &finished), Thread::INFINITE, true);
            ASSERT_FALSE(thread.isNull());
        }
        if (round % 2 == 0) {
            EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        }
    }
    EXPECT_EQ(finished.count(), ROUNDS * 2 * WORKERS);
}

TEST_F(ThreadPoolTest, DestroyingAnIdlePoolEndsItsThreads)
{
    std::vector<ThreadPtr> kept;
    {
        ThreadPool pool(sync, 0, 3);
        pool.setIdleTimeout(300);
        Gate gate;
        Latch started;
        for (int i = 0; i < 3; ++i)
            kept.push_back(pool.assignCalmly(job(&started, &gate, nullptr)));
        gate.open();
        for (const ThreadPtr& thread : kept)
            ASSERT_TRUE(Thread::joinAll(list(thread), Thread::INFINITE));
    }
    for (const ThreadPtr& thread : kept)
        EXPECT_EQ(thread->getState(), ThreadContext::ENDED);
}

// The destructor returns only after a running job finished: the job opens
// its own gate late, and its end is seen as soon as the destructor returns.
TEST_F(ThreadPoolTest, DestroyingAPoolWaitsForTheRunningJob)
{
    Gate gate;
    Latch started;
    Latch finished;
    std::unique_ptr<ThreadPool> pool(new ThreadPool(sync, 0, 1));
    pool->setIdleTimeout(300);
    ASSERT_FALSE(pool->assignCalmly(job(&started, &gate, &finished)).isNull());
    started.await(1);
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    pool.reset();
    EXPECT_EQ(finished.count(), 1);
    opener.join();
}

} // namespace
