#include "expect_raise.h"
#include "orrin_system.h"
#include "orrin_thread_pool.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using orrin::RunnablePtr;
using orrin::smart_ptr;
using orrin::Thread;
using orrin::ThreadPool;
using orrin::ThreadSynchronizer;
using orrin::ThreadSynchronizerPtr;
using thread_test::Gate;
using test_support::expectRaise;
using thread_test::Latch;

constexpr std::chrono::milliseconds PATIENCE(10000);

// Counts the jobs running at once and the most seen, then waits at a gate.
class PeakJob : public orrin::Runnable {
public:
    PeakJob(std::atomic<int>* running, std::atomic<int>* peak, Latch* started, Gate* gate, Latch* finished)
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

// The two ways of queueing a job, which must keep the same promises.
struct Submission {
    const char* name;
    bool (ThreadPool::*submit)(RunnablePtr, uint32_t);
};

const Submission SUBMISSIONS[] = {
    {"submit", &ThreadPool::submit},
    {"submitDeferred", &ThreadPool::submitDeferred},
};

// One batch of jobs behind one gate, with what they counted.
struct Jobs {
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    Latch started;
    Gate gate;
    Latch finished;

    RunnablePtr make() { return smart_ptr<PeakJob>::create(&running, &peak, &started, &gate, &finished); }
};

class ThreadPoolQueueTest : public testing::Test {
protected:
    ThreadSynchronizerPtr sync = smart_ptr<ThreadSynchronizer>::create();
};

// More jobs than threads: every one runs, never more at once than the
// maximum, and the threads come back for the queued ones.
TEST_F(ThreadPoolQueueTest, EveryQueuedJobRunsOnAtMostTheMaximum)
{
    for (const Submission& way : SUBMISSIONS) {
        SCOPED_TRACE(way.name);
        Jobs jobs;
        ThreadPool pool(sync, 0, 2);
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        pool.releaseQueue();
        ASSERT_TRUE(jobs.started.awaitFor(2, PATIENCE));
        EXPECT_EQ(pool.getThreadCount(), 2u);
        jobs.gate.open();
        ASSERT_TRUE(jobs.finished.awaitFor(6, PATIENCE));
        EXPECT_EQ(jobs.peak.load(), 2);
        EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
    }
}

// A full queue makes the submitter wait for room: in vain while the only
// thread is held at the gate, with success once it goes on. Deferred jobs
// are gathered first and wait for room when they move into the queue: a
// gathered job is accepted, the one whose move finds no room is refused,
// and the ones gathered before it still run.
TEST_F(ThreadPoolQueueTest, AFullQueueWaitsForRoom)
{
    for (const Submission& way : SUBMISSIONS) {
        SCOPED_TRACE(way.name);
        Jobs jobs;
        ThreadPool pool(sync, 0, 1);
        ASSERT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        pool.releaseQueue();
        ASSERT_TRUE(jobs.started.awaitFor(1, PATIENCE));
        const bool deferred = way.submit == &ThreadPool::submitDeferred;
        const uint32_t room = pool.queueLimit() + (deferred ? pool.stageSize() - 1 : 0);
        for (uint32_t i = 0; i < room; ++i)
            ASSERT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        EXPECT_FALSE((pool.*way.submit)(jobs.make(), 50));
        jobs.gate.open();
        EXPECT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        EXPECT_EQ(jobs.finished.count(), static_cast<int>(room) + 2);
    }
}

// releaseQueue hands every idle thread one of the deferred jobs at once.
TEST_F(ThreadPoolQueueTest, ReleasingTheQueueStartsAJobOnEveryIdleThread)
{
    Jobs jobs;
    ThreadPool pool(sync, 0, 3);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pool.submitDeferred(jobs.make(), Thread::INFINITE));
    pool.releaseQueue();
    ASSERT_TRUE(jobs.started.awaitFor(3, PATIENCE));
    EXPECT_EQ(jobs.peak.load(), 3);
    jobs.gate.open();
    ASSERT_TRUE(jobs.finished.awaitFor(5, PATIENCE));
    EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
}

// Deferred jobs are tied to no thread before one starts them, and threads
// come in up to the maximum for them: jobs that block hold none of the ones
// queued behind them back. A release gets the queued jobs going; without
// one, the threads taking them bring in more threads, with no further call
// from the submitter (a late submission only moves what a slow loop above
// may have left gathered).
TEST_F(ThreadPoolQueueTest, BlockedDeferredJobsHoldNoQueuedJobBack)
{
    for (bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "taken");
        Jobs jobs;
        ThreadPool pool(sync, 0, 4);
        // One stage's worth: they move into the queue together.
        int submitted = static_cast<int>(pool.stageSize());
        for (int i = 0; i < submitted; ++i)
            ASSERT_TRUE(pool.submitDeferred(jobs.make(), Thread::INFINITE));
        if (release) {
            pool.releaseQueue();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * ThreadPool::HAND_OUT_DELAY_MS));
            ASSERT_TRUE(pool.submitDeferred(jobs.make(), Thread::INFINITE));
            ++submitted;
        }
        // The gate opens whatever happened, so that a failure does not hang.
        const bool allStarted = jobs.started.awaitFor(4, PATIENCE);
        const int peak = jobs.peak.load();
        jobs.gate.open();
        EXPECT_TRUE(allStarted);
        EXPECT_EQ(peak, 4);
        EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        EXPECT_EQ(jobs.finished.count(), submitted);
    }
}

// Deferred jobs left in the queue with every thread idle still run before
// terminateAll returns, and before the destructor does.
TEST_F(ThreadPoolQueueTest, DeferredJobsRunBeforeTheEnd)
{
    for (bool terminate : {true, false}) {
        SCOPED_TRACE(terminate ? "terminateAll" : "destructor");
        Jobs jobs;
        jobs.gate.open();
        {
            ThreadPool pool(sync, 4, 4);
            ASSERT_TRUE(pool.submitDeferred(jobs.make(), Thread::INFINITE));
            if (terminate) {
                EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
            }
        }
        EXPECT_EQ(jobs.finished.count(), 1);
    }
}

// Records the order in which jobs ran.
class OrderJob : public orrin::Runnable {
public:
    OrderJob(int number, std::mutex* mutex, std::vector<int>* order) : number(number), mutex(mutex), order(order) {}
    void run() override
    {
        std::lock_guard<std::mutex> guard(*mutex);
        order->push_back(number);
    }

private:
    int number;
    std::mutex* mutex;
    std::vector<int>* order;
};

// With more jobs queued than threads, a thread that finishes takes its
// share of them at once: every job runs exactly once, a job that raises
// stops none of the others, and with one thread they keep their order.
TEST_F(ThreadPoolQueueTest, ThreadsTakeTheirShareOfALongQueue)
{
    for (uint32_t threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        Jobs jobs;
        std::mutex mutex;
        std::vector<int> order;
        ThreadPool pool(sync, 0, threads);
        for (uint32_t i = 0; i < threads; ++i)
            ASSERT_TRUE(pool.submit(jobs.make(), Thread::INFINITE));
        ASSERT_TRUE(jobs.started.awaitFor(static_cast<int>(threads), PATIENCE));
        const int queued = 12; // within the queue limit of one thread
        for (int i = 0; i < queued; ++i) {
            RunnablePtr job = i % 7 == 3 ? RunnablePtr(smart_ptr<thread_test::ThrowingJob>::create(i % 2 == 0))
                                         : RunnablePtr(smart_ptr<OrderJob>::create(i, &mutex, &order));
            ASSERT_TRUE(pool.submit(job, Thread::INFINITE));
        }
        jobs.gate.open();
        EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        std::vector<int> expected;
        for (int i = 0; i < queued; ++i) {
            if (i % 7 != 3)
                expected.push_back(i);
        }
        std::vector<int> ran = order;
        if (threads > 1)
            std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, expected);
    }
}

TEST_F(ThreadPoolQueueTest, NothingIsQueuedWithoutThreadsOrJob)
{
    Jobs jobs;
    ThreadPool none(sync, 0, 0);
    EXPECT_FALSE(none.submit(jobs.make(), Thread::INFINITE));
    EXPECT_FALSE(none.submitDeferred(jobs.make(), Thread::INFINITE));
    ThreadPool pool(sync, 0, 1);
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { pool.submitDeferred(RunnablePtr(), Thread::INFINITE); });
}

} // namespace
