#include "orrin_cond_var.h"
#include "orrin_critical_section.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts lock and unlock calls to show what ScopedLock does.
class CountingLock : public orrin::Locking {
public:
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

TEST(Locking, ScopedLockUnlocksExactlyOnce)
{
    CountingLock counting;
    {
        orrin::ScopedLock guard(counting);
        EXPECT_EQ(counting.locks, 1);
        guard.unlock();
        guard.unlock();
        EXPECT_EQ(counting.unlocks, 1);
    }
    EXPECT_EQ(counting.unlocks, 1);
}

TEST(Locking, CriticalSectionIsReleasedAfterAsManyUnlocks)
{
    orrin::CriticalSection section;
    section.lock();
    section.enter();
    section.lock();
    section.unlock();
    section.leave();
    // Still held once: a second thread must not get in. The pause only gives
    // a broken lock the chance to show itself; a correct one never fails here.
    std::atomic<bool> got{false};
    std::thread probe([&]() {
        orrin::ScopedLock guard(section);
        got = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got.load());
    section.unlock();
    probe.join();
    EXPECT_TRUE(got.load());
}

TEST(Locking, TrylockOnAMutexHeldByAnotherThreadReturnsFalse)
{
    orrin::PrimitiveMutex mutex;
    mutex.lock();
    bool taken = true;
    std::thread([&]() { taken = mutex.trylock(); }).join();
    EXPECT_FALSE(taken);
    mutex.unlock();
    std::thread([&]() {
        taken = mutex.trylock();
        if (taken)
            mutex.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(Locking, TimedWaitWithoutBroadcastTimesOut)
{
    orrin::PrimitiveMutex mutex;
    orrin::CondVar cond;
    orrin::ScopedLock guard(mutex);
    EXPECT_FALSE(cond.wait(mutex, 0));
    EXPECT_FALSE(cond.wait(mutex, 20));
}

TEST(Locking, ConcurrentWaitersAreWokenByBroadcast)
{
    orrin::PrimitiveMutex mutex;
    orrin::CondVar cond;
    bool ready = false;
    int woken = 0;
    std::vector<std::thread> waiters;
    for (int t = 0; t < 8; ++t) {
        waiters.emplace_back([&]() {
            orrin::ScopedLock guard(mutex);
            while (!ready)
                cond.wait(mutex, orrin::CondVar::INFINITE);
            ++woken;
        });
    }
    {
        orrin::ScopedLock guard(mutex);
        ready = true;
        cond.broadcast();
    }
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, 8);
}

TEST(Locking, ConcurrentCriticalSectionKeepsCountsExact)
{
    orrin::CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&]() {
            for (int i = 0; i < 5000; ++i) {
                orrin::ScopedLock outer(section);
                orrin::ScopedLock inner(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}

TEST(LockingDeathTest, FailedUnlockPrintsAbortOnStandardErrorAndEnds)
{
    // Unlocking a recursive mutex this thread does not own fails (EPERM).
    EXPECT_DEATH(
        {
            orrin::CriticalSection section;
            section.unlock();
        },
        "ABORT!!: orrin_critical_section\\.cpp\\([0-9]+\\) virtual void orrin::CriticalSection::unlock\\(\\)");
}

} // namespace
