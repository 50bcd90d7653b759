#include "vexal_stop_request.h"

#include "orrin_platform.h"
#include "orrin_poll_util.h"
#include "orrin_system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vexal {

namespace {

// Read and written from the signal handler: only lock-free atomics qualify.
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag must be usable in a signal handler");
std::atomic<int> stopSignal(0);
// Becomes readable at the first stop and stays so (it is never read), so
// every sleeper, present or later, wakes at once.
std::atomic<int> wakeDescriptor(-1);

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onStopSignal(int signal)
{
    int none = 0;
    if (!stopSignal.compare_exchange_strong(none, signal)) {
        static const char TEXT[] = "Stopped at once by a second signal; the outputs were not closed.\n";
        if (write(2, TEXT, sizeof TEXT - 1) < 0) {
            // The exit status tells it all the same.
        }
        _exit(128 + signal);
    }
    const int savedErrno = errno;
    const uint64_t one = 1;
    const int fd = wakeDescriptor.load();
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
        // Nothing to be done inside a handler; sleepers still see the flag
        // at their next wake-up.
    }
    errno = savedErrno;
}

class StopAwareClock : public orrin::MonotonicClock {
public:
    void sleep(uint32_t ms) override { StopRequest::sleep(ms); }
};

} // namespace

void StopRequest::install()
{
    if (wakeDescriptor.load() >= 0)
        return;
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        ORRIN_RAISE_SYSCALL(errno, "eventfd", orrin::ErrorCode::SYSCALL_FAILED, "Failed at eventfd().");
    wakeDescriptor.store(fd);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Blocked while the handler runs, so that two signals at once still
    // count as first and second.
    for (int signal : STOP_SIGNALS)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : STOP_SIGNALS) {
        if (sigaction(signal, &action, nullptr) != 0)
            ORRIN_RAISE_SYSCALL(errno, "sigaction", orrin::ErrorCode::SYSCALL_FAILED, "Failed at sigaction().");
    }
}

bool StopRequest::isRequested()
{
    return stopSignal.load(std::memory_order_relaxed) != 0;
}

int StopRequest::getSignal()
{
    return stopSignal.load();
}

void StopRequest::check()
{
    const int signal = stopSignal.load(std::memory_order_relaxed);
    if (signal != 0)
        ORRIN_RAISEF(orrin::ErrorCode::CANCELLED, "Stopped by signal %d.", signal);
}

void StopRequest::sleep(uint32_t ms)
{
    const int fd = wakeDescriptor.load();
    if (fd < 0) {
        orrin::Platform::sleep(ms);
        return;
    }
    if (ms == 0 || isRequested())
        return;
    // Readable means stopped; a time-out is the full sleep.
    if (orrin::PollUtil::waitFd(fd, POLLIN, ms) < 0)
        ORRIN_RAISE_SYSCALL(errno, "poll", orrin::ErrorCode::WAIT_FAILED, "Failed at poll().");
}

orrin::MonotonicClockPtr StopRequest::getClock()
{
    static const orrin::MonotonicClockPtr instance(orrin::smart_ptr<StopAwareClock>::create());
    return instance;
}

} // namespace vexal
