#include "orrin_monotonic_clock.h"

#include "orrin_platform.h"

namespace orrin {

uint64_t MonotonicClock::getUsec()
{
    return Platform::getMonotonicUsec();
}

uint64_t MonotonicClock::getMsec()
{
    return Platform::getMonotonicMsec();
}

void MonotonicClock::sleep(uint32_t ms)
{
    Platform::sleep(ms);
}

MonotonicClockPtr MonotonicClock::getSystemClock()
{
    // Built on first use; a function-local static is initialised once even
    // when several threads arrive together.
    static const MonotonicClockPtr instance = MonotonicClockPtr::create();
    return instance;
}

} // namespace orrin
