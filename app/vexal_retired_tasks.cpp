#include "vexal_retired_tasks.h"

#include <algorithm>

namespace vexal {

namespace {

// Full passes wait at least for this many tasks, so short lists are only
// trimmed at the head.
constexpr size_t SWEEP_MINIMUM = 64;

} // namespace

void RetiredTasks::hold(const orrin::RunnablePtr& task)
{
    if (!task.isNull())
        tasks.push_back(task);
    // Units mostly end in the order they were read.
    while (!tasks.empty() && holders(tasks.front()) <= 1)
        tasks.pop_front();
    if (tasks.size() < std::max(SWEEP_MINIMUM, 2 * sweptSize))
        return;
    tasks.erase(
        std::remove_if(tasks.begin(), tasks.end(), [](const orrin::RunnablePtr& kept) { return holders(kept) <= 1; }),
        tasks.end());
    sweptSize = tasks.size();
}

} // namespace vexal
