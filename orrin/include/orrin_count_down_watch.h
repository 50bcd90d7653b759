#ifndef ORRIN_COUNT_DOWN_WATCH_H
#define ORRIN_COUNT_DOWN_WATCH_H

#include <cstdint>

namespace orrin {

// A millisecond countdown for time-outs. It runs on the monotonic clock, so
// setting the wall clock neither ends it early nor stretches it.
class CountDownWatch {
public:
    // Starts the countdown now for ms milliseconds.
    explicit CountDownWatch(uint32_t ms);
    void restart(uint32_t ms);
    // Milliseconds left; 0 once the time has run out.
    uint32_t getRemaining() const;

    // Wall-clock milliseconds since 1970 from gettimeofday; a failure raises
    // recoverable_system_exception ErrorCode::SYSCALL_FAILED "Failed at gettimeofday().".
    static int64_t getCurrentTime();

private:
    int64_t start;
    int64_t duration;
};

} // namespace orrin

#endif
