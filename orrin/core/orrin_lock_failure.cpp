#include "orrin_lock_failure.h"

#include "orrin_system.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace orrin {

namespace {

// A lock failing inside the logging of a lock failure must not recurse.
thread_local bool aborting = false;

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

} // namespace

void LockFailure::abort(const char* file, uint32_t line, const char* function, const char* logMessage,
                        const char* detail) noexcept
{
    if (!aborting) {
        aborting = true;
        try {
            Logger* logger = System::getEnabledLogger(nullptr, 2, 0xE406);
            if (logger != nullptr)
                System::report(logger, 4, 0xAA025, 0xE406, file, static_cast<int>(line), function, logMessage);
        } catch (...) {
            // Logging is a courtesy here; the process ends either way.
        }
    }
    char text[1024];
    int length = detail == nullptr
                     ? snprintf(text, sizeof text, "ABORT!!: %s(%u) %s\n", file, line, function)
                     : snprintf(text, sizeof text, "ABORT!!: %s(%u) %s: %s\n", file, line, function, detail);
    if (length > 0)
        writeAll(2, text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
    std::terminate();
}

} // namespace orrin
