#ifndef ORRIN_POLL_UTIL_H
#define ORRIN_POLL_UTIL_H

#include <cstdint>

namespace orrin {

class PollUtil {
public:
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    // Waits up to timeoutMs (INFINITE: no limit) for one descriptor to show
    // any of the poll events asked for. A signal does not shorten the wait:
    // it resumes with the time that remains on the monotonic clock. Returns
    // 1 when ready (also for a hang-up or error condition, which the next
    // read or write reports), 0 on time-out, -1 with errno on failure. Any
    // descriptor number works, 1024 and above included.
    static int waitFd(int fd, short events, uint32_t timeoutMs);
};

} // namespace orrin

#endif
