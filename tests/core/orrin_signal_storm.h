#ifndef ORRIN_SIGNAL_STORM_H
#define ORRIN_SIGNAL_STORM_H

// Interrupts a waiting thread with signals, as SIGCHLD of finished child
// processes does, to show that waits are not cut short by them.

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace orrin_test {

inline std::atomic<int>& signalsCaught()
{
    static std::atomic<int> caught{0};
    return caught;
}

// SIGUSR1 with a handler and without SA_RESTART, so that a blocking call
// fails with EINTR; the previous action comes back at the end of the scope.
class SignalStorm {
public:
    SignalStorm() : target(pthread_self())
    {
        signalsCaught() = 0;
        struct sigaction action = {};
        action.sa_handler = [](int) { signalsCaught()++; };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous);
    }
    ~SignalStorm()
    {
        if (worker.joinable())
            worker.join();
        sigaction(SIGUSR1, &previous, nullptr);
    }

    // From another thread: signal the constructing thread `count` times,
    // 20 ms apart, then run `then` (which makes the awaited event happen).
    template <class Then>
    void start(int count, Then then)
    {
        worker = std::thread([this, count, then] {
            for (int i = 0; i < count; ++i) {
                usleep(20000);
                pthread_kill(target, SIGUSR1);
            }
            usleep(20000);
            then();
        });
    }

private:
    pthread_t target;
    struct sigaction previous;
    std::thread worker;
};

} // namespace orrin_test

#endif
