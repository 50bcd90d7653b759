#ifndef VEXAL_RETIRED_TASKS_H
#define VEXAL_RETIRED_TASKS_H

#include "orrin_runnable.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace vexal {

// The tasks the reading thread handed to the pool, kept by that thread until
// no pool thread holds them any more and then freed there. A task, with the
// script value and the context it carries, is many small blocks the reading
// thread allocated; freed by the pool threads, each of them would go back to
// the reader's heap under the lock the reader takes for every allocation of
// the next values, and the reader sets the pace of a run of short units.
//
// A task still held at the head does not hold the others back for long:
// whenever the list has doubled since the last full pass, every task no
// other thread holds is freed. Used by one thread.
class RetiredTasks {
public:
    // Keeps a share of the task, then frees the kept tasks no other thread
    // holds. The task just handed is still the caller's too, so it stays at
    // least until the next call.
    void hold(const orrin::RunnablePtr& task);
    // Tasks kept now.
    size_t size() const noexcept { return tasks.size(); }

    // How many holders the task has (0 for an empty pointer).
    static int32_t holders(const orrin::RunnablePtr& task) { return task.getRefCount(); }

private:
    std::deque<orrin::RunnablePtr> tasks;
    // The size after the last full pass.
    size_t sweptSize = 0;
};

} // namespace vexal

#endif
