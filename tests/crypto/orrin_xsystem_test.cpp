// The process-wide singletons of the cryptographic layer: the selector that
// exists before main with the standard provider as its one provider, and the
// key-generation pool made once on first use.

#include "orrin_alg_id.h"
#include "orrin_runnable.h"
#include "orrin_std_csp.h"
#include "orrin_thread.h"
#include "orrin_xsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace orrin;

namespace {

// Set during static initialisation of this program, before main, whatever
// the order of static objects: the selector needs no set-up call and is the
// same one afterwards.
const smart_ptr<CryptoServiceSelector> EARLY_SELECTOR = Xsystem::getCryptoServiceSelector();

class Flag : public Runnable {
public:
    void run() override { done = true; }
    std::atomic<bool> done{false};
};

} // namespace

TEST(Xsystem, SelectorExistsFromTheStartWithTheStandardProviderOnly)
{
    smart_ptr<CryptoServiceSelector> selector = Xsystem::getCryptoServiceSelector();
    ASSERT_FALSE(selector.isNull());
    EXPECT_EQ(EARLY_SELECTOR.peek(), selector.peek());
    EXPECT_EQ(selector.peek(), Xsystem::getCryptoServiceSelector().peek());
    ASSERT_EQ(1u, selector->size());
    EXPECT_NE(nullptr, dynamic_cast<StdCsp*>(selector->front().peek()));
    // The standard provider answers through the process selector at once.
    EXPECT_EQ(32u, selector->getHasher(AlgId(AlgId::SHA2_256))->size());
}

TEST(Xsystem, ConcurrentFirstCallsShareOnePool)
{
    constexpr int THREADS = 8;
    std::vector<ThreadPool*> seen(THREADS, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < THREADS)
                std::this_thread::yield();
            seen[i] = Xsystem::getThreadPool().peek();
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(nullptr, seen[0]);
    for (ThreadPool* pool : seen)
        EXPECT_EQ(seen[0], pool);
}

TEST(Xsystem, PoolWorkersLeaveOnceIdle)
{
    smart_ptr<ThreadPool> pool = Xsystem::getThreadPool();
    smart_ptr<Flag> job = smart_ptr<Flag>::create();
    List<ThreadPtr> started;
    started.push_back(pool->assign(job));
    ASSERT_TRUE(Thread::joinAll(started, 10000));
    EXPECT_TRUE(job->done);
    // A finished worker leaves at once; allow the scheduler a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pool->getThreadCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0u, pool->getThreadCount());
}
