#ifndef ORRIN_MONOTONIC_CLOCK_H
#define ORRIN_MONOTONIC_CLOCK_H

#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// The raw monotonic clock and the full-length sleep, as seen by the frame
// road (pcap timestamps, response intervals, line-speed throttles). Those
// classes take the system clock by default; a test hands them a clock of
// its own so that pacing can be checked without waiting for real time.
class MonotonicClock {
public:
    virtual ~MonotonicClock() {}
    // Platform::getMonotonicUsec and getMonotonicMsec by default.
    virtual uint64_t getUsec();
    virtual uint64_t getMsec();
    // Platform::sleep by default: lasts the full length through signals.
    virtual void sleep(uint32_t ms);

    // The process-wide instance over the platform clock.
    static smart_ptr<MonotonicClock> getSystemClock();
};

typedef smart_ptr<MonotonicClock> MonotonicClockPtr;

} // namespace orrin

#endif
