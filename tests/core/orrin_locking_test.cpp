/*
 * Tests the locking primitives: ScopedLock over any Locking, the recursive CriticalSection,
 * PrimitiveMutex with trylock, and CondVar with timed waits and broadcast. Worker threads check
 * exclusion, exact counts and wakeups. Death tests check that unlocking a CriticalSection the
 * thread does not hold ends the process by a signal, printing an "ABORT!!" line on standard error
 * and nothing on standard output.
 */
#include "orrin_cond_var.h"
#include "orrin_critical_section.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

// Counts lock and unlock calls to show what ScopedLock does.
class CountingLock : public orrin::Locking {
public:
    // Only counts calls and never excludes anything, so the test sees exactly what ScopedLock
    // calls.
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
        // The second unlock does nothing, and leaving the block does not unlock again.
        guard.unlock();
        guard.unlock();
        EXPECT_EQ(counting.unlocks, 1);
    }
    EXPECT_EQ(counting.unlocks, 1);
}

TEST(Locking, CriticalSectionIsReleasedAfterAsManyUnlocks)
{
    orrin::CriticalSection section;
    // lock and enter both add a hold: three holds, minus unlock and leave, leaves one.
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
    // trylock is tried from another thread while this thread holds the mutex, so it must fail.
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
    // Both a 0 ms and a 20 ms wait return false when nothing broadcasts. The guard holds the mutex
    // that wait needs.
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
            // The loop covers wakeups before ready is set. Waiters that start after the broadcast
            // see ready true and never wait.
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
                // The inner guard locks the same section again on the same thread. The count stays
                // exact only if every increment runs under the lock.
                orrin::ScopedLock inner(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}

// The regex requires the file name, a line number in parentheses and the full unlock signature.
TEST(LockingDeathTest, FailedUnlockPrintsAbortOnStandardErrorAndEnds)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer stops at the deliberate bad unlock itself";
#endif
    // Unlocking a recursive mutex this thread does not own fails (EPERM).
    EXPECT_DEATH(
        {
            orrin::CriticalSection section;
            section.unlock();
        },
        "ABORT!!: orrin_critical_section\\.cpp\\([0-9]+\\) virtual void orrin::CriticalSection::unlock\\(\\)");
}

// Reads until end of file, which arrives only once every write end is closed. That is why the
// parent closes its copies first.
std::string drain(int fd)
{
    std::string text;
    char chunk[256];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
}

TEST(LockingDeathTest, AbortLineLeavesStandardOutputAlone)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer stops at the deliberate bad unlock itself";
#endif
    // Standard output may carry a capture file: the ABORT line must go to
    // standard error only.
    int out[2];
    int err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child sends its standard output and standard error into the pipes before the bad
        // unlock.
        dup2(out[1], 1);
        dup2(err[1], 2);
        orrin::CriticalSection section;
        section.unlock();
        // Reached only if the unlock does not end the process; WIFSIGNALED checks that a signal
        // ended it instead.
        _exit(0);
    }
    close(out[1]);
    close(err[1]);
    std::string written = drain(out[0]);
    std::string errors = drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Nothing may reach standard output, and both parts of the ABORT line must appear on standard
    // error.
    EXPECT_EQ(written, "");
    EXPECT_NE(errors.find("ABORT!!: orrin_critical_section.cpp("), std::string::npos) << errors;
    EXPECT_NE(errors.find(") virtual void orrin::CriticalSection::unlock()\n"), std::string::npos) << errors;
}

} // namespace
