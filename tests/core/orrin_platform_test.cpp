/*
 * Exercises the orrin::Platform wrappers for atomics, thread-local keys, raw mutexes, clocks,
 * error text and sleeping, checking the value each one returns. The sleep tests fork children: one
 * exits during a sleep so SIGCHLD interrupts it, the other runs under a seccomp filter that kills
 * the process on any nanosleep or clock_nanosleep call, which shows whether a given sleep reaches
 * the kernel.
 */
#include "orrin_platform.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <ctime>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Platform, AtomicOperationsReturnWhatTheyPromise)
{
    int32_t word = 1;
    // Increment and decrement return the new value; exchange returns the old one.
    EXPECT_EQ(orrin::Platform::atomicDecrement(&word), 0);
    EXPECT_EQ(orrin::Platform::atomicIncrement(&word), 1);
    EXPECT_EQ(orrin::Platform::atomicExchange(&word, 9), 1);
    EXPECT_EQ(orrin::Platform::atomicLoad(&word), 9);
    // A mismatch leaves the word unchanged and returns the current value.
    EXPECT_EQ(orrin::Platform::atomicCompareExchange(&word, 3, 4), 9);
    EXPECT_EQ(word, 9);
    EXPECT_EQ(orrin::Platform::atomicCompareExchange(&word, 9, 4), 9);
    EXPECT_EQ(word, 4);
}

TEST(Platform, ConcurrentIncrementsAreNotLost)
{
    int32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each iteration nets one increment, so 8 threads of 10000 iterations must end at exactly
        // 80000; any lost update changes the total.
        threads.emplace_back([&counter]() {
            for (int i = 0; i < 10000; ++i) {
                orrin::Platform::atomicIncrement(&counter);
                orrin::Platform::atomicDecrement(&counter);
                orrin::Platform::atomicIncrement(&counter);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

TEST(Platform, ThreadValuesArePerThread)
{
    pthread_key_t key = orrin::Platform::createThreadKey();
    int mine = 1;
    orrin::Platform::setThreadValue(key, &mine);
    // With a null out pointer getThreadValueCalmly answers false; with one it answers true and
    // stores the value.
    EXPECT_FALSE(orrin::Platform::getThreadValueCalmly(key, nullptr));
    void* value = nullptr;
    EXPECT_TRUE(orrin::Platform::getThreadValueCalmly(key, &value));
    EXPECT_EQ(value, &mine);
    std::thread([key]() {
        // Seeded with a non-null value so the check proves the call writes null for a thread that
        // never set the key.
        void* other = &other;
        EXPECT_TRUE(orrin::Platform::getThreadValueCalmly(key, &other));
        EXPECT_EQ(other, nullptr);
        EXPECT_EQ(orrin::Platform::getThreadValue(key), nullptr);
    }).join();
    orrin::Platform::deleteThreadKey(key);
}

TEST(Platform, RawMutexCallsAnswerFalseForNull)
{
    // Lock and unlock answer false for a null mutex, while initMutex throws instead.
    EXPECT_FALSE(orrin::Platform::lockMutex(nullptr));
    EXPECT_FALSE(orrin::Platform::unlockMutex(nullptr));
    EXPECT_THROW(orrin::Platform::initMutex(nullptr), orrin::logic_exception);
    pthread_mutex_t mutex;
    orrin::Platform::initMutex(&mutex);
    EXPECT_TRUE(orrin::Platform::lockMutex(&mutex));
    EXPECT_TRUE(orrin::Platform::unlockMutex(&mutex));
    orrin::Platform::destroyMutex(&mutex);
}

TEST(Platform, CpuCountAndClocks)
{
    EXPECT_GE(orrin::Platform::getCpuCount(), 1u);
    uint64_t ms = orrin::Platform::getMonotonicMsec();
    uint64_t us = orrin::Platform::getMonotonicUsec();
    // ms is read first, so the later microsecond reading divided by 1000 should not fall below it;
    // the +1 leaves one millisecond of slack.
    EXPECT_GE(us / 1000 + 1, ms);
    pthread_t self = orrin::Platform::getCurrentThreadId();
    pthread_t again = orrin::Platform::getCurrentThreadId();
    pthread_t other;
    std::thread([&other]() { other = orrin::Platform::getCurrentThreadId(); }).join();
    // Two ids from this thread compare equal; the one captured in another thread must not.
    EXPECT_TRUE(orrin::Platform::isSameThread(&self, &again));
    EXPECT_FALSE(orrin::Platform::isSameThread(&self, &other));
}

TEST(Platform, ErrorTextIsTheSystemsWithoutLineEnd)
{
    char buffer[128];
    // The text equals strerror's and the returned length equals its strlen.
    uint32_t length = orrin::Platform::getErrorText(EBADF, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, strerror(EBADF));
    EXPECT_EQ(length, strlen(buffer));
    char tiny[4];
    // A 4-byte buffer holds 3 characters and the terminator, and 3 is returned.
    EXPECT_EQ(orrin::Platform::getErrorText(EBADF, tiny, sizeof tiny), 3u);
    EXPECT_EQ(strlen(tiny), 3u);
    // A null buffer yields 0.
    EXPECT_EQ(orrin::Platform::getErrorText(EBADF, nullptr, 10), 0u);
}

// Written from the signal handler, hence volatile sig_atomic_t.
volatile sig_atomic_t childSignals = 0;

void onChild(int)
{
    childSignals = childSignals + 1;
}

TEST(Platform, SleepKeepsItsLengthWhenAChildExits)
{
    // Without SA_RESTART the child's SIGCHLD interrupts the sleep; the
    // sleep must still last at least what was asked.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = &onChild;
    sigemptyset(&action.sa_mask);
    // Installs the counting handler, keeping the previous action so it is restored after the wait.
    ASSERT_EQ(sigaction(SIGCHLD, &action, &previous), 0);
    childSignals = 0;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child exits about 50 ms into the parent's 400 ms sleep, so SIGCHLD arrives
        // mid-sleep.
        usleep(50000);
        _exit(0);
    }
    // Measured on the clock the sleep runs on.
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    orrin::Platform::sleep(400);
    clock_gettime(CLOCK_MONOTONIC, &end);
    // Seconds and nanoseconds combined in 64 bits; 400 ms is 400000000 ns.
    int64_t elapsedNs = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    int status = 0;
    waitpid(child, &status, 0);
    sigaction(SIGCHLD, &previous, nullptr);
    // At least one signal shows the sleep really was interrupted.
    EXPECT_GE(childSignals, 1);
    EXPECT_GE(elapsedNs, 400000000LL);
}

} // namespace

namespace {

// Runs sleep(ms) in a child whose sleeping system calls kill it (SIGSYS).
// Returns the child's wait status, or -1 when the kernel refused the filter.
int sleepUnderSleepCallBan(uint32_t ms)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Loads the system call number; clock_nanosleep jumps two rules ahead and nanosleep one,
        // both landing on the kill rule, and every other call reaches the allow rule.
        struct sock_filter rules[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clock_nanosleep, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_nanosleep, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        };
        struct sock_fprog program {};
        program.len = sizeof rules / sizeof rules[0];
        program.filter = rules;
        // Without CAP_SYS_ADMIN the kernel accepts a filter only after no_new_privs is set; exit
        // code 2 tells the parent the filter was refused.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(2);
        orrin::Platform::sleep(ms);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // Exit code 2 maps to -1, as does a failed wait.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return -1;
    return status;
}

} // namespace

TEST(Platform, SleepOfZeroMakesNoSystemCall)
{
    // Without the ban working there is nothing to observe.
    int banned = sleepUnderSleepCallBan(1);
    if (banned == -1)
        GTEST_SKIP() << "seccomp filters are not available here";
    // A 1 ms sleep must die by SIGSYS, proving the filter catches the system call Platform::sleep
    // makes.
    ASSERT_TRUE(WIFSIGNALED(banned));
    EXPECT_EQ(WTERMSIG(banned), SIGSYS);
    // A zero-length sleep must exit normally, so it issued neither sleeping call.
    int zero = sleepUnderSleepCallBan(0);
    ASSERT_TRUE(WIFEXITED(zero)) << zero;
    EXPECT_EQ(WEXITSTATUS(zero), 0);
}
