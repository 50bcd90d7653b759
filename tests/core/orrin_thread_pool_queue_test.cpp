#include "expect_raise.h"
#include "orrin_system.h"
#include "orrin_thread_pool.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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

// A full queue (twice the maximum) makes the submitter wait for room: in
// vain while the only thread is held at the gate, with success once it
// goes on.
TEST_F(ThreadPoolQueueTest, AFullQueueWaitsForRoom)
{
    for (const Submission& way : SUBMISSIONS) {
        SCOPED_TRACE(way.name);
        Jobs jobs;
        ThreadPool pool(sync, 0, 1);
        ASSERT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        pool.releaseQueue();
        ASSERT_TRUE(jobs.started.awaitFor(1, PATIENCE));
        for (uint32_t i = 0; i < pool.queueLimit(); ++i)
            ASSERT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        EXPECT_FALSE((pool.*way.submit)(jobs.make(), 50));
        jobs.gate.open();
        EXPECT_TRUE((pool.*way.submit)(jobs.make(), Thread::INFINITE));
        EXPECT_TRUE(pool.terminateAll(Thread::INFINITE));
        EXPECT_EQ(jobs.finished.count(), static_cast<int>(pool.queueLimit()) + 2);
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
