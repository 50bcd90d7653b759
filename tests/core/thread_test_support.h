#ifndef VEXAL_TESTS_CORE_THREAD_TEST_SUPPORT_H
#define VEXAL_TESTS_CORE_THREAD_TEST_SUPPORT_H

#include "orrin_runnable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace thread_test {

// A door jobs wait at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> guard(mutex);
        opened = true;
        condition.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> guard(mutex);
        condition.wait(guard, [this] { return opened; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool opened = false;
};

// Counts how often the latch was hit and lets a test wait for a number.
class Latch {
public:
    void hit()
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++hits;
        condition.notify_all();
    }
    void await(int n)
    {
        std::unique_lock<std::mutex> guard(mutex);
        condition.wait(guard, [this, n] { return hits >= n; });
    }
    // False when n hits did not come within the time.
    bool awaitFor(int n, std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> guard(mutex);
        return condition.wait_for(guard, time, [this, n] { return hits >= n; });
    }
    int count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return hits;
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    int hits = 0;
};

// Announces its start, waits at the gate (if any), counts its end.
class GatedJob : public orrin::Runnable {
public:
    GatedJob(Latch* started, Gate* gate, Latch* finished) : started(started), gate(gate), finished(finished) {}
    void run() override
    {
        if (started != nullptr)
            started->hit();
        if (gate != nullptr)
            gate->pass();
        if (finished != nullptr)
            finished->hit();
    }

private:
    Latch* started;
    Gate* gate;
    Latch* finished;
};

class ThrowingJob : public orrin::Runnable {
public:
    explicit ThrowingJob(bool standard) : standard(standard) {}
    void run() override
    {
        if (standard)
            throw std::runtime_error("job failed");
        throw 42;
    }

private:
    bool standard;
};

} // namespace thread_test

#endif
