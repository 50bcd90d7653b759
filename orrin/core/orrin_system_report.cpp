/*
 * Routes each library report to the logger, to a thrown exception, or both, as the record's flag
 * bits ask. Bit 1 asks for a throw, and bits 2, 4 and 8 ask for log records at levels 1, 2 and 4,
 * the second using the alternate code; bits whose level the logger has disabled are cleared first.
 * Text with arguments is formatted into a leased pool buffer, or into a small stack buffer when
 * none is available, and that buffer is returned on every path. The variadic entry points wrap
 * their arguments in a record and end their lists whether or not reportRecord throws.
 */
#include "orrin_cprintf.h"
#include "orrin_exception.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_log_record.h"
#include "orrin_logger.h"
#include "orrin_platform.h"
#include "orrin_system.h"

// The reporting core: every failure of the library leaves through here.

namespace orrin {

namespace {

// Size of the formatting buffer used when no pool buffer can be had.
constexpr uint32_t STACK_BUFFER_SIZE = 256;

template <class E>
[[noreturn]] void throwWith(const char* message, uint32_t code, LargeFixedBuffer* buffer)
{
    // The exception is built while the message, which may lie in the leased buffer, is still
    // valid; only then is the buffer given back.
    E local(message, static_cast<int32_t>(code));
    LargeFixedBufferPool::returnProcessBuffer(buffer);
    throw local;
}

// Clears the log bits whose level the logger does not record.
uint32_t gateLogBits(Logger* logger, const System::ReportRecord* record)
{
    uint32_t flags = record->flags;
    if ((flags & 0xE) == 0)
        return flags;
    // Without a logger nothing can be logged, so only the throw bit survives.
    if (logger == nullptr)
        return flags & 1;
    if ((flags & 2) != 0 && !logger->isEnabled(1, record->code))
        flags &= ~2u;
    if ((flags & 4) != 0 && !logger->isEnabled(2, record->altCode))
        flags &= ~4u;
    if ((flags & 8) != 0 && !logger->isEnabled(4, record->code))
        flags &= ~8u;
    return flags;
}

void dispatchRecords(Logger* logger, uint32_t flags, const System::ReportRecord* record, const char* text,
                     int32_t textLength)
{
    static constexpr struct {
        uint32_t bit;
        uint32_t level;
        bool altCode;
    } LEVELS[] = {{2, 1, false}, {4, 2, true}, {8, 4, false}};
    for (const auto& level : LEVELS) {
        if ((flags & level.bit) == 0)
            continue;
        LogRecord log{level.level,
                      level.altCode ? record->altCode : record->code,
                      record->file != nullptr ? record->file : "",
                      record->line,
                      record->function != nullptr ? record->function : "",
                      text != nullptr ? text : "",
                      textLength};
        logger->dispatch(log);
    }
}

// Formats with the library's printf engine: at most size bytes of text into
// out, which holds size + 1 bytes, so the text is always zero-terminated.
uint32_t formatInto(char* out, uint32_t size, const char* format, va_list* args)
{
    va_listx cursor;
    va_copy(cursor.ap, *args);
    uint32_t length = Cprintf::fpprintx(out, size + 1, format != nullptr ? format : "", &cursor);
    va_end(cursor.ap);
    return length;
}

} // namespace

void System::throwException(uint32_t code, const char* message, LargeFixedBuffer* buffer)
{
    // Each case ends in a call that never returns, so no break is needed; a class outside the
    // known set becomes a logic exception with a fixed message.
    switch (code & ErrorCode::CLASS_MASK) {
    case ErrorCode::CLASS_APPLICATION_ERROR: throwWith<recoverable_application_error_exception>(message, code, buffer);
    case ErrorCode::CLASS_APPLICATION_CANCEL: throwWith<recoverable_application_cancel_exception>(message, code, buffer);
    case ErrorCode::CLASS_APPLICATION: throwWith<recoverable_application_exception>(message, code, buffer);
    case ErrorCode::CLASS_SYSTEM: throwWith<recoverable_system_exception>(message, code, buffer);
    case ErrorCode::CLASS_LOGIC: throwWith<logic_exception>(message, code, buffer);
    case ErrorCode::CLASS_NORESOURCE: throwWith<noresource_exception>(message, code, buffer);
    case ErrorCode::CLASS_UNRECOVERABLE: throwWith<unrecoverable_exception>(message, code, buffer);
    default: throwWith<logic_exception>("unknown exception code", code, buffer);
    }
}

Logger* System::getEnabledLogger(Logger* logger, uint32_t levels, uint32_t code)
{
    // A null logger means the process logger, fetched without throwing; a failure there leaves
    // null and so no logger is returned.
    if (logger == nullptr)
        logger = getLoggerCalmly();
    return logger != nullptr && logger->isEnabled(levels, code) ? logger : nullptr;
}

int System::reportRecord(Logger* logger, const ReportRecord* record)
{
    // The process logger is looked up only when some log bit is set, so a pure throw needs no
    // logger.
    if (logger == nullptr && (record->flags & 0xE) != 0)
        logger = getLoggerCalmly();
    uint32_t flags = gateLogBits(logger, record);
    // Example: flags 2 with level 1 disabled clear to 0, and the call returns 0 without formatting
    // anything.
    if ((flags & 0xF) == 0)
        return 0;

    if (record->args == nullptr) {
        // Without arguments the text is used as it stands and is passed with length -1 rather than
        // a measured length.
        if ((flags & 0xE) != 0)
            dispatchRecords(logger, flags, record, record->text, -1);
        if ((flags & 1) != 0)
            throwException(record->code, record->text);
        return 1;
    }

    LargeFixedBuffer* buffer = LargeFixedBufferPool::leaseProcessCalmly();
    // Both buffers have one spare byte for the zero after a full text.
    char stackBuffer[STACK_BUFFER_SIZE + 1];
    char* text = buffer != nullptr ? reinterpret_cast<char*>(buffer->data) : stackBuffer;
    uint32_t size = buffer != nullptr ? LargeFixedBuffer::SIZE : STACK_BUFFER_SIZE;
    uint32_t length;
    // If formatting or dispatch throws, the leased buffer goes back before the exception
    // continues.
    try {
        length = formatInto(text, size, record->text, record->args);
        if ((flags & 0xE) != 0)
            dispatchRecords(logger, flags, record, text, static_cast<int32_t>(length));
    } catch (...) {
        LargeFixedBufferPool::returnProcessBuffer(buffer);
        throw;
    }
    if ((flags & 1) != 0)
        throwException(record->code, text, buffer);
    LargeFixedBufferPool::returnProcessBuffer(buffer);
    return 1;
}

int System::reportRecordf(Logger* logger, ReportRecord* record, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The record borrows this frame's va_list, so it is usable only until this function ends.
    record->text = format;
    record->args = &args;
    int result;
    try {
        result = reportRecord(logger, record);
    } catch (...) {
        va_end(args);
        throw;
    }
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
    int result;
    try {
        result = reportRecord(logger, &record);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return result;
}

int System::reportSyscallErrorf(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                uint32_t altCode, const char* file, int line, const char* function,
                                const char* format, ...)
{
    char errorText[128];
    Platform::getErrorText(errnum, errorText, sizeof errorText);
    ReportRecord record{flags, code, altCode, file, line, function, nullptr, nullptr};
    // Example: callName "open" and errnum 2 give "open call failed with " followed by the
    // platform's error text and "(2)".
    if (format == nullptr)
        return reportRecordf(logger, &record, "%s call failed with %s(%d)", callName, errorText, errnum);
    va_list args;
    va_start(args, format);
    va_listx cursor;
    va_copy(cursor.ap, args);
    int result;
    try {
        // The caller's format and its argument cursor go in as a pair for %v, so their text comes
        // first, followed by the call form.
        result = reportRecordf(logger, &record, "%v. %s call failed with %s(%d)", format, &cursor, callName,
                               errorText, errnum);
    } catch (...) {
        va_end(cursor.ap);
        va_end(args);
        throw;
    }
    va_end(cursor.ap);
    va_end(args);
    return result;
}

int System::reportSyscallError(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                               uint32_t altCode, const char* file, int line, const char* function, const char* text)
{
    // Without a text the message is the call form alone.
    if (text == nullptr)
        return reportSyscallErrorf(logger, flags, errnum, callName, code, altCode, file, line, function, nullptr);
    // Passing the text as the argument of "%s" keeps any percent sign in it from being read as a
    // directive.
    return reportSyscallErrorf(logger, flags, errnum, callName, code, altCode, file, line, function, "%s", text);
}

} // namespace orrin
