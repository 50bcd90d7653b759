#include "orrin_lock_failure.h"

#include "orrin_cprintf.h"
#include "orrin_crt.h"
#include "orrin_system.h"

#include <cstdarg>
#include <exception>

namespace orrin {

namespace {

// A lock failing inside the logging of a lock failure must not recurse.
thread_local bool aborting = false;

} // namespace

void LockFailure::abort(const char* file, uint32_t line, const char* function, const char* logMessage,
                        const char* detailFormat, ...) noexcept
{
    if (!aborting) {
        aborting = true;
        try {
            Logger* logger = System::getEnabledLogger(nullptr, 2, ErrorCode::ALT_CODE);
            if (logger != nullptr)
                System::report(logger, 4, ErrorCode::ILLEGAL_STATE, ErrorCode::ALT_CODE, file, static_cast<int>(line), function, logMessage);
        } catch (...) {
            // Logging is a courtesy here; the process ends either way.
        }
    }
    if (detailFormat == nullptr) {
        crt::fdprintf(2, "ABORT!!: %s(%u) %s\n", file, line, function);
    } else {
        va_list args;
        va_start(args, detailFormat);
        va_listx cursor;
        va_copy(cursor.ap, args);
        crt::fdprintf(2, "ABORT!!: %s(%u) %s: %v\n", file, line, function, detailFormat, &cursor);
        va_end(cursor.ap);
        va_end(args);
    }
    std::terminate();
}

} // namespace orrin
