/*
 * Exercises UnixChildProcessManager, the singleton that forks children, reaps them from a SIGCHLD
 * handler and answers getExitStatus. A tracked child (fork(false)) keeps its decoded status until
 * releaseChild; an untracked one is answered once through waitpid. Registering a child runs a
 * reaper round. The tests first use waitid with WNOWAIT, so the child stays collectable and the
 * reaper does the collecting. Children forked by plain fork() must be left for their own waitpid.
 */
#include "orrin_unix_child_process_manager.h"

#include "orrin_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Manager = orrin::System::UnixChildProcessManager;

// Generous guard against a hang; no test measures time with it.
constexpr int HANG_GUARD_ROUNDS = 20000;

// The status once the child has ended, -1 when it did not in time.
int waitForStatus(int pid)
{
    // Returns as soon as the status is known; HANG_GUARD_ROUNDS only caps how long the test waits.
    for (int round = 0; round < HANG_GUARD_ROUNDS; ++round) {
        int status = Manager::getManager()->getExitStatus(pid);
        if (status >= 0)
            return status;
        orrin::Platform::sleep(1);
    }
    return -1;
}

// A child of our own that ends with code at once.
int forkExiting(int code, bool untracked)
{
    int pid = Manager::getManager()->fork(untracked);
    if (pid == 0)
        _exit(code);
    return pid;
}

// Waits (blocking) until pid has ended, without reaping it.
void awaitEnd(int pid)
{
    siginfo_t info;
    // WNOWAIT leaves the child waitable, and the call is retried only on EINTR.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

TEST(UnixChildProcessManager, StatusesDecodeExitCodesAndSignals)
{
    struct Case {
        int status;
        int expected;
    } cases[] = {
        {0, 0}, {3 << 8, 3}, {255 << 8, 255}, {SIGKILL, 128 + SIGKILL}, {SIGTERM | 0x80, 128 + SIGTERM}, {0x137f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Manager::decodeStatus(c.status), c.expected) << std::hex << c.status;
}

TEST(UnixChildProcessManager, TrackedChildKeepsItsCodeAfterTheReaperTookIt)
{
    int pid = forkExiting(3, false);
    ASSERT_GT(pid, 0);
    awaitEnd(pid);
    // Registering another child runs the reaper, which collects the first.
    int other = forkExiting(0, true);
    awaitEnd(other);
    Manager::getManager()->registerChild(other);
    errno = 0;
    // ECHILD proves the reaper already collected pid; the next lines show its code was kept
    // anyway.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(waitForStatus(pid), 3);
    EXPECT_EQ(Manager::getManager()->getExitStatus(pid), 3);
    EXPECT_EQ(waitForStatus(other), 0);
    Manager::getManager()->releaseChild(pid);
    Manager::getManager()->releaseChild(other);
}

TEST(UnixChildProcessManager, ChildKilledBySignalGetsAFinalStatus)
{
    int pid = Manager::getManager()->fork(false);
    if (pid == 0) {
        // Ends the child on its own if the SIGKILL never comes.
        alarm(60);
        pause();
        _exit(0);
    }
    // A running child answers -1.
    EXPECT_EQ(Manager::getManager()->getExitStatus(pid), -1);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_EQ(waitForStatus(pid), 128 + SIGKILL);
    Manager::getManager()->releaseChild(pid);
}

TEST(UnixChildProcessManager, UntrackedChildIsAnsweredOnceThroughWaitpid)
{
    int pid = forkExiting(7, true);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForStatus(pid), 7);
    // Not tracked, so nothing was kept: the one answer was the system's.
    EXPECT_EQ(Manager::getManager()->getExitStatus(pid), -1);
}

TEST(UnixChildProcessManager, ChildrenForkedElsewhereKeepTheirStatus)
{
    pid_t foreign = fork();
    if (foreign == 0)
        _exit(5);
    ASSERT_GT(foreign, 0);
    awaitEnd(foreign);
    // A reaper round, and questions for ids that waitpid reads as "any".
    int ours = forkExiting(0, true);
    awaitEnd(ours);
    Manager::getManager()->registerChild(ours);
    // 0 and -1 must not reach waitpid as "any child", or the foreign child's status would be taken
    // before the waitpid below.
    EXPECT_EQ(Manager::getManager()->getExitStatus(0), -1);
    EXPECT_EQ(Manager::getManager()->getExitStatus(-1), -1);
    int status = 0;
    ASSERT_EQ(waitpid(foreign, &status, 0), foreign);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(waitForStatus(ours), 0);
    Manager::getManager()->releaseChild(ours);
}

TEST(UnixChildProcessManager, ReleasedRunningChildIsStillReaped)
{
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe from leaking into children forked elsewhere.
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    int pid = Manager::getManager()->fork(false);
    if (pid == 0) {
        // Never outlives a broken test by long.
        alarm(60);
        // The child drops its own write end so that its read sees end-of-file once the parent
        // closes.
        close(pipeFds[1]);
        char byte;
        while (read(pipeFds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(pipeFds[0]);
    // The child is released while it is still blocked on the pipe; closing the write end
    // afterwards lets it exit.
    Manager::getManager()->releaseChild(pid);
    close(pipeFds[1]);
    awaitEnd(pid);
    int other = forkExiting(0, true);
    awaitEnd(other);
    Manager::getManager()->registerChild(other);
    // The released child was collected rather than left a zombie.
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    Manager::getManager()->releaseChild(other);
}

TEST(UnixChildProcessManager, SigchldHandlerIsInstalled)
{
    Manager::getManager();
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGCHLD, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, &Manager::handler);
    // SA_RESTART keeps interrupted calls going, and SA_NOCLDSTOP limits the signal to ended
    // children.
    EXPECT_NE(current.sa_flags & SA_RESTART, 0);
    EXPECT_NE(current.sa_flags & SA_NOCLDSTOP, 0);
}

TEST(UnixChildProcessManagerConcurrent, ThreadsForkAndAskAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong]() {
            for (int round = 0; round < 10; ++round) {
                // The codes 0..79 are distinct and fit in an exit byte, so a status delivered to
                // the wrong thread shows up as a mismatch.
                int code = t * 10 + round;
                int pid = forkExiting(code, false);
                if (waitForStatus(pid) != code)
                    ++wrong[t];
                Manager::getManager()->releaseChild(pid);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
