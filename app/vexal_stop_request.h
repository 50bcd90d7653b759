#ifndef VEXAL_STOP_REQUEST_H
#define VEXAL_STOP_REQUEST_H

#include "orrin_monotonic_clock.h"

#include <cstdint>

namespace vexal {

// The request to stop a run early, made by SIGINT, SIGTERM or SIGHUP (the
// only way to end an endless loop). It is process-wide, as signals are.
//
// The signal handler only records the signal and wakes the stop-aware
// sleeps; the work stops itself at safe points: the engine writer refuses
// the next frame (check), the engine dispatches nothing more, and the
// outputs are then closed normally, so that a capture ends after a whole
// frame with its gzip trailer. A second signal, while the first one is
// still being honoured, ends the process at once with 128 + its number.
class StopRequest {
public:
    // Installs the handler for the three signals and the descriptor that
    // wakes sleepers. Raises orrin::ErrorCode::SYSCALL_FAILED when either
    // cannot be set up. Installing again does nothing.
    static void install();

    // A stop was requested.
    static bool isRequested();
    // The number of the signal that requested the stop; 0 when none did.
    static int getSignal();
    // Raises orrin::ErrorCode::CANCELLED "Stopped by signal %d." once a stop
    // was requested; returns otherwise.
    static void check();

    // Waits ms on the monotonic clock (a signal does not shorten the wait),
    // but returns as soon as a stop is requested.
    static void sleep(uint32_t ms);
    // A clock whose sleep is StopRequest::sleep, for the throttles and the
    // pauses of the frame road.
    static orrin::MonotonicClockPtr getClock();
};

} // namespace vexal

#endif
