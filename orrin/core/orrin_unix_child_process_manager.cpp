#include "orrin_unix_child_process_manager.h"

#include "orrin_scoped_lock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace orrin {

namespace {

alignas(System::UnixChildProcessManager) unsigned char managerStorage[sizeof(System::UnixChildProcessManager)];

} // namespace

static_assert(std::atomic<int>::is_always_lock_free, "the SIGCHLD flag must be safe to set in a handler");

std::atomic<int> System::UnixChildProcessManager::sigchldSeen{0};

System::UnixChildProcessManager::UnixChildProcessManager()
{
    struct sigaction action {};
    action.sa_handler = &UnixChildProcessManager::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
}

System::UnixChildProcessManager* System::UnixChildProcessManager::getManager()
{
    // Never destroyed: threads still reaping at exit must find it.
    static UnixChildProcessManager* const manager = new (managerStorage) UnixChildProcessManager();
    return manager;
}

void System::UnixChildProcessManager::handler(int)
{
    sigchldSeen.store(1, std::memory_order_release);
}

int System::UnixChildProcessManager::decodeStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int System::UnixChildProcessManager::poll(int pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid)
        return decodeStatus(status);
    if (result < 0 && errno == ECHILD)
        return -2;
    return -1;
}

int System::UnixChildProcessManager::fork(bool untracked)
{
    pid_t pid = ::fork();
    if (pid < 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at fork().");
    if (pid == 0 || untracked)
        return pid;
    try {
        registerChild(pid);
    } catch (...) {
        ::kill(pid, SIGTERM);
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at fork().");
    }
    return pid;
}

void System::UnixChildProcessManager::registerChild(int pid)
{
    ScopedLock guard(*System::getInstance());
    children.put(pid, -1);
    reap();
}

void System::UnixChildProcessManager::releaseChild(int pid)
{
    ScopedLock guard(*System::getInstance());
    const int* known = children.get(pid);
    if (known != nullptr) {
        bool running = *known < 0 && poll(pid) == -1;
        children.erase(pid);
        if (running)
            released.insert(pid);
    }
    reap();
}

int System::UnixChildProcessManager::getExitStatus(int pid)
{
    // waitpid would read 0 and below as "any child of a group".
    if (pid <= 0)
        return -1;
    ScopedLock guard(*System::getInstance());
    reap();
    const int* known = children.get(pid);
    if (known != nullptr && *known >= 0)
        return *known;
    // Without blocking, the wait is short enough to hold the lock, which
    // keeps a reaper in another thread from taking the status in between.
    int status = poll(pid);
    if (status < 0)
        return -1;
    if (known != nullptr)
        children.put(pid, status);
    return status;
}

void System::UnixChildProcessManager::reap()
{
    // A signal that arrives during a round raises the flag again and asks
    // for another round.
    while (sigchldSeen.exchange(0, std::memory_order_acq_rel) != 0) {
        for (auto& entry : children.getMutablePayload()) {
            if (entry.second < 0)
                entry.second = std::max(poll(entry.first), -1);
        }
        const Set<int>& abandoned = released;
        Set<int> done;
        for (int pid : abandoned) {
            if (poll(pid) != -1)
                done.insert(pid);
        }
        for (int pid : done)
            released.erase(pid);
    }
}

// Installing the SIGCHLD handler while the library's static initialisers run
// makes every child of the process signal its end.
[[maybe_unused]] static System::UnixChildProcessManager* const c_mgr = System::UnixChildProcessManager::getManager();

} // namespace orrin
