#ifndef ORRIN_SYSTEM_H
#define ORRIN_SYSTEM_H

#include <cstdarg>
#include <cstdint>

namespace orrin {

class Logger;

// The process-wide singleton and the one path every failure leaves through.
// report* log the message to the process logger at the levels the flag word
// asks for (bit 1: level 1 under code, bit 2: level 2 under altCode, bit 3:
// level 4 under code) and, when bit 0 is set, throw the exception whose class
// bits 17-19 of the code select. They return 0 when nothing was done, 1 when
// the message was logged without throwing.
class System {
public:
    struct ReportRecord {
        uint32_t flags;
        uint32_t code;
        uint32_t altCode;
        const char* file;
        int32_t line;
        const char* function;
        const char* text;
        va_list* args;
    };

    static int report(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                      const char* function, const char* message);
    static int reportf(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                       const char* function, const char* format, ...);
    static int reportSyscallErrorf(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                   uint32_t altCode, const char* file, int line, const char* function,
                                   const char* format, ...);
    static int reportSyscallError(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                  uint32_t altCode, const char* file, int line, const char* function,
                                  const char* text);
    static int reportRecordf(Logger* logger, ReportRecord* record, const char* format, ...);
    static int reportRecord(Logger* logger, const ReportRecord* record);

    // Throws the exception of the class that the code selects.
    [[noreturn]] static void throwException(uint32_t code, const char* message);

    // The logger when it would record the levels for the code, else null.
    static Logger* getEnabledLogger(Logger* logger, uint32_t levels, uint32_t code);
};

} // namespace orrin

// Raising sites name their own file, line and function; the secondary code of
// every raise is 0xE406. The RAISE forms throw and tell the compiler so.
#define ORRIN_REPORT(flags, code, message)                                                                        \
    ::orrin::System::report(nullptr, (flags), (code), 0xE406, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, (message))
#define ORRIN_REPORTF(flags, code, ...)                                                                           \
    ::orrin::System::reportf(nullptr, (flags), (code), 0xE406, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
#define ORRIN_RAISE(code, message)                                                                                \
    do {                                                                                                          \
        ORRIN_REPORT(9, (code), (message));                                                                       \
        __builtin_unreachable();                                                                                  \
    } while (0)
#define ORRIN_RAISEF(code, ...)                                                                                   \
    do {                                                                                                          \
        ORRIN_REPORTF(9, (code), __VA_ARGS__);                                                                    \
        __builtin_unreachable();                                                                                  \
    } while (0)
#define ORRIN_RAISE_SYSCALL(errnum, callName, code, text)                                                         \
    do {                                                                                                          \
        ::orrin::System::reportSyscallError(nullptr, 9, (errnum), (callName), (code), 0xE406, __FILE_NAME__,     \
                                            __LINE__, __PRETTY_FUNCTION__, (text));                               \
        __builtin_unreachable();                                                                                  \
    } while (0)

#endif
