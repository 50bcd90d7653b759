/*
 * Counts down a duration in milliseconds from a start read on the platform's monotonic clock:
 * restart resets both start and duration, and getRemaining reports what is left. getCurrentTime
 * reads the wall clock instead and raises if gettimeofday fails.
 */
#include "orrin_count_down_watch.h"

#include "orrin_platform.h"
#include "orrin_system.h"

#include <sys/time.h>

namespace orrin {

CountDownWatch::CountDownWatch(uint32_t ms)
{
    restart(ms);
}

void CountDownWatch::restart(uint32_t ms)
{
    start = static_cast<int64_t>(Platform::getMonotonicMsec());
    duration = ms;
}

uint32_t CountDownWatch::getRemaining() const
{
    // Signed arithmetic lets an overrun go negative before it is clamped; for example, a duration
    // of 500 with 650 ms elapsed gives -150, which is reported as 0.
    int64_t left = duration - (static_cast<int64_t>(Platform::getMonotonicMsec()) - start);
    return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

int64_t CountDownWatch::getCurrentTime()
{
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at gettimeofday().");
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

} // namespace orrin
