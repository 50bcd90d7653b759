/*
 * Waits for one descriptor to become ready. Returns 1 when poll reports any event, including
 * hang-up or error, 0 once timeoutMs has passed, and -1 when poll fails with anything but EINTR.
 */
#include "orrin_poll_util.h"

#include "orrin_platform.h"

#include <cerrno>
#include <climits>
#include <poll.h>

namespace orrin {

int PollUtil::waitFd(int fd, short events, uint32_t timeoutMs)
{
    const bool forever = timeoutMs == INFINITE;
    const uint64_t deadline = forever ? 0 : Platform::getMonotonicMsec() + timeoutMs;
    uint64_t remaining = timeoutMs;
    for (;;) {
        struct pollfd entry = {fd, events, 0};
        int wait = forever ? -1 : remaining > INT_MAX ? INT_MAX : static_cast<int>(remaining);
        int result = ::poll(&entry, 1, wait);
        if (result > 0)
            return 1;
        if (result < 0 && errno != EINTR)
            return -1;
        if (forever)
            continue;
        uint64_t now = Platform::getMonotonicMsec();
        if (now >= deadline)
            return 0;
        // After an interruption the wait resumes with only the time left to the deadline; waits
        // longer than INT_MAX ms are done in INT_MAX pieces.
        remaining = deadline - now;
    }
}

} // namespace orrin
