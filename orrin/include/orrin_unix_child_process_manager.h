#ifndef ORRIN_UNIX_CHILD_PROCESS_MANAGER_H
#define ORRIN_UNIX_CHILD_PROCESS_MANAGER_H

#include "orrin_map.h"
#include "orrin_noncopyable.h"
#include "orrin_set.h"
#include "orrin_system.h"

#include <atomic>
#include <cstdint>

namespace orrin {

// The process-wide bookkeeper of the children the library forks. It catches
// SIGCHLD (the handler only raises a flag), collects the exit statuses of
// the children it tracks and answers them until their owner lets go. Only
// children forked here are ever waited for, so children that other code
// forks and waits for keep their statuses.
//
// An exit status is the exit code (0-255) of a child that exited, 128 plus
// the signal number for a child ended by a signal, -1 while unknown. All
// bookkeeping runs under the System lock in the threads that fork, release
// or ask.
class System::UnixChildProcessManager : private noncopyable {
public:
    // The one manager, built (and the SIGCHLD handler installed, with
    // SA_RESTART and SA_NOCLDSTOP) on first use and kept for the life of the
    // process.
    static UnixChildProcessManager* getManager();

    // fork(); in the child, or when untracked, returns its result unchanged
    // (the caller then waits for an untracked child itself). In the parent
    // the child is registered. A failing fork, or a registration that fails
    // (the child then gets SIGTERM), raises ErrorCode::SYSCALL_FAILED "Failed at fork().".
    int fork(bool untracked);
    // Starts tracking pid with an unknown status, then collects finished
    // children.
    void registerChild(int pid);
    // Forgets pid. A child that is still running is collected (and its
    // status dropped) once it ends, so it never stays a zombie.
    void releaseChild(int pid);
    // The status of pid: a recorded one, else whatever waitpid answers now
    // without blocking (recorded when pid is tracked); -1 while it runs, for
    // a pid of 0 or below, and for a process that is not our child.
    int getExitStatus(int pid);

    // The SIGCHLD handler: sets the flag and nothing else.
    static void handler(int signal);

    // The status word of waitpid as an exit status (see above).
    static int decodeStatus(int status);

private:
    UnixChildProcessManager();
    ~UnixChildProcessManager() = delete;

    // Collects the tracked and released children that have ended, while
    // SIGCHLD keeps arriving. Runs under the System lock.
    void reap();
    // One non-blocking waitpid for pid: its exit status, -1 while it runs,
    // -2 when the system no longer knows it.
    static int poll(int pid);

    static std::atomic<int> sigchldSeen;
    // Tracked children: pid to exit status, -1 while unknown.
    Map<int, int> children;
    // Children whose owner let go while they were still running.
    Set<int> released;
};

} // namespace orrin

#endif
