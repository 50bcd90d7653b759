// Tasks handed to the pool stay with the reading thread until no pool thread
// holds them, and are freed there as soon as none does.
#include "vexal_retired_tasks.h"

#include "orrin_runnable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts its destructions, so that a test sees where a task was freed.
class CountedTask : public orrin::Runnable {
public:
    explicit CountedTask(int* freed) : freed(freed) {}
    ~CountedTask() override { ++*freed; }
    void run() override {}

private:
    int* freed;
};

orrin::RunnablePtr task(int* freed)
{
    return orrin::RunnablePtr(orrin::smart_ptr<CountedTask>::create(freed));
}

TEST(RetiredTasks, TasksGoOnceNoThreadHoldsThem)
{
    vexal::RetiredTasks retired;
    int freed = 0;
    // Tasks as the pool has them: each held by the reader (the list) and
    // by the thread still running it.
    std::vector<orrin::RunnablePtr> running;
    for (int i = 0; i < 3; ++i) {
        running.push_back(task(&freed));
        retired.hold(running.back());
    }
    EXPECT_EQ(3u, retired.size());
    EXPECT_EQ(2, vexal::RetiredTasks::holders(running[0]));
    // The first two tasks end: the pool lets go of them, but only the next
    // task handed frees them, on the reader's side, and stops at the third,
    // still running.
    running[0].release();
    running[1].release();
    EXPECT_EQ(0, freed);
    orrin::RunnablePtr next = task(&freed);
    retired.hold(next);
    EXPECT_EQ(2, freed);
    EXPECT_EQ(2u, retired.size());
    // An empty pointer is not kept.
    retired.hold(orrin::RunnablePtr());
    EXPECT_EQ(2u, retired.size());
    // Once the third task ends and the reader has handed on, nothing is
    // kept but the task just handed.
    running[2].release();
    next.release();
    retired.hold(task(&freed));
    EXPECT_EQ(4, freed);
    EXPECT_EQ(1u, retired.size());
}

TEST(RetiredTasks, ATaskHeldAtTheHeadHoldsBackOnlyUntilTheListDoubles)
{
    vexal::RetiredTasks retired;
    int freed = 0;
    orrin::RunnablePtr longTask = task(&freed);
    retired.hold(longTask);
    // Tasks that ended at once pile up behind the long one, until a full
    // pass frees every one of them.
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        retired.hold(task(&freed));
        most = std::max(most, retired.size());
    }
    EXPECT_LE(most, 64u);
    EXPECT_GE(retired.size(), 1u);
    longTask.release();
    retired.hold(task(&freed));
    EXPECT_EQ(1u, retired.size()) << "only the task just handed";
    EXPECT_EQ(1001, freed);
}

} // namespace
