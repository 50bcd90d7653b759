#ifndef ORRIN_LOCK_FAILURE_H
#define ORRIN_LOCK_FAILURE_H

#include <cstdint>

namespace orrin {

// The end of the process after a failed lock, unlock or condition wait: no
// caller could recover from a lock that no longer works. The failure is
// logged at level 2 when a hook listens, one "ABORT!!" line goes to
// standard error (standard output may carry capture data), and the runtime's
// terminate handler ends the process.
class LockFailure {
public:
    // logMessage is the level-2 log text; detailFormat, when not null, is
    // expanded with the following arguments (the library's printf
    // conversions) and appended to the ABORT line after ": ".
    [[noreturn]] static void abort(const char* file, uint32_t line, const char* function, const char* logMessage,
                                   const char* detailFormat = nullptr, ...) noexcept;
};

} // namespace orrin

#endif
