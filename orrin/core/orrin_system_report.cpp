#include "orrin_exception.h"
#include "orrin_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Provisional reporting core: formats with the C library and logs nowhere.
// The logger, the buffer pool and the library's printf engine take over here.

namespace orrin {

[[noreturn]] void System::throwException(uint32_t code, const char* message)
{
    switch (code & 0xE0000) {
    case 0x20000: throw recoverable_application_error_exception(message, code);
    case 0x40000: throw recoverable_application_cancel_exception(message, code);
    case 0x60000: throw recoverable_application_exception(message, code);
    case 0x80000: throw recoverable_system_exception(message, code);
    case 0xA0000: throw logic_exception(message, code);
    case 0xC0000: throw noresource_exception(message, code);
    case 0xE0000: throw unrecoverable_exception(message, code);
    default: throw logic_exception("unknown exception code", code);
    }
}

Logger* System::getEnabledLogger(Logger*, uint32_t, uint32_t) { return nullptr; }

int System::reportRecord(Logger*, const ReportRecord* record)
{
    if ((record->flags & 1) == 0)
        return 0;
    if (record->args == nullptr)
        throwException(record->code, record->text);
    char buffer[4096];
    va_list copy;
    va_copy(copy, *record->args);
    vsnprintf(buffer, sizeof buffer, record->text, copy);
    va_end(copy);
    throwException(record->code, buffer);
}

int System::reportRecordf(Logger* logger, ReportRecord* record, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    record->text = format;
    record->args = &args;
    int result = reportRecord(logger, record);
    va_end(args);
    return result;
}

int System::report(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                   const char* function, const char* message)
{
    ReportRecord record{flags, code, altCode, file, line, function, message, nullptr};
    return reportRecord(logger, &record);
}

int System::reportf(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                    const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportRecord record{flags, code, altCode, file, line, function, format, &args};
    int result = reportRecord(logger, &record);
    va_end(args);
    return result;
}

int System::reportSyscallErrorf(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                uint32_t altCode, const char* file, int line, const char* function,
                                const char* format, ...)
{
    char errorText[128];
    const char* text = strerror_r(errnum, errorText, sizeof errorText);
    char prefix[4096] = "";
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        vsnprintf(prefix, sizeof prefix, format, args);
        va_end(args);
    }
    ReportRecord record{flags, code, altCode, file, line, function, nullptr, nullptr};
    if (format != nullptr)
        return reportRecordf(logger, &record, "%s. %s call failed with %s(%d)", prefix, callName, text, errnum);
    return reportRecordf(logger, &record, "%s call failed with %s(%d)", callName, text, errnum);
}

int System::reportSyscallError(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                               uint32_t altCode, const char* file, int line, const char* function, const char* text)
{
    return reportSyscallErrorf(logger, flags, errnum, callName, code, altCode, file, line, function, "%s", text);
}

} // namespace orrin
