#ifndef ORRIN_SYSTEM_H
#define ORRIN_SYSTEM_H

#include "orrin_critical_section.h"
#include "orrin_error_codes.h"
#include "orrin_randomizer.h"
#include "orrin_smart_ptr.h"

#include <cstdarg>
#include <cstdint>
#include <ctime>

namespace orrin {

class Iconv;
class Logger;
struct LargeFixedBuffer;

// The process-wide singleton. It is itself the process-wide recursive lock
// (code locks it with a ScopedLock for short process-wide critical sections:
// lazy singletons, the lazy opening of shared handles, the bookkeeping of
// child processes), it owns the lazily created process logger and
// randomizers, remembers the local time-zone offset, and it carries the one
// path every failure leaves through.
//
// report* log the message to the logger at the levels the flag word asks
// for (bit 1: level 1 under code, bit 2: level 2 under altCode, bit 3: level
// 4 under code) and, when bit 0 is set, throw the exception whose class bits
// 17-19 of the code select. They return 0 when nothing was done, 1 when the
// message was logged without throwing. A null logger means the process
// logger.
class System : public CriticalSection {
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

    // Flag word bit 0: the buffer pool keeps idle buffers after a return.
    static constexpr uint32_t FLAG_KEEP_POOL_BUFFERS = 1;

    // Bookkeeper of forked children (orrin_unix_child_process_manager.h).
    class UnixChildProcessManager;

    // The singleton, built on first use and kept until the process ends, so
    // reports from static destructors and late threads still find it.
    static System* getInstance();
    // The process logger, created under the lock on first use.
    static Logger* getLogger();
    // The shared default randomizer for traffic fields (a Mersenne Twister,
    // StdRandomizer), created under the lock on first use; it serialises
    // every draw itself. Never for key material.
    static smart_ptr<Randomizer> getRandomizer();
    // The shared randomizer over the system's cryptographic source
    // (SecureRandomizer), created under the lock on first use.
    static smart_ptr<Randomizer> getSecureRandomizer();
    // The process-wide converter registry (IconvProv), built under the lock
    // on first use; the same registry on every call.
    static smart_ptr<Iconv> getIconv();
    // Seconds to add to UTC to get local time, taken once at start-up.
    static int32_t getZoneOffset();
    // Seconds to add to UTC to get local time at the moment t, daylight
    // saving time included; 0 when the system cannot convert t.
    static int32_t computeZoneOffset(time_t t);
    static uint32_t getFlags();
    static void setFlags(uint32_t flags);

    static int report(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                      const char* function, const char* message);
    // The format takes the conversions of the library's printf engine.
    static int reportf(Logger* logger, uint32_t flags, uint32_t code, uint32_t altCode, const char* file, int line,
                       const char* function, const char* format, ...);
    // "%s call failed with %s(%d)" with callName, the system's text for
    // errnum and errnum; a non-null format is expanded first and followed by
    // ". " before that text.
    static int reportSyscallErrorf(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                   uint32_t altCode, const char* file, int line, const char* function,
                                   const char* format, ...);
    static int reportSyscallError(Logger* logger, uint32_t flags, int errnum, const char* callName, uint32_t code,
                                  uint32_t altCode, const char* file, int line, const char* function,
                                  const char* text);
    // Stores format and its own argument list into the record and runs the core.
    static int reportRecordf(Logger* logger, ReportRecord* record, const char* format, ...);
    // The core.
    static int reportRecord(Logger* logger, const ReportRecord* record);

    // Throws the exception of the class that the code selects, with at most
    // 511 bytes of the message; a pool buffer holding the message goes back
    // to the pool first.
    [[noreturn]] static void throwException(uint32_t code, const char* message, LargeFixedBuffer* buffer = nullptr);

    // The logger when it would record the levels for the code, else null.
    static Logger* getEnabledLogger(Logger* logger, uint32_t levels, uint32_t code);

private:
    // The process logger, or null when it cannot be created (the reporter
    // then only throws).
    static Logger* getLoggerCalmly();

    System();
    ~System() override;

    smart_ptr<Logger> logger;
    smart_ptr<Randomizer> randomizer;
    smart_ptr<Randomizer> secureRandomizer;
    smart_ptr<Iconv> iconv;
    int32_t zoneOffset;
    // The logger's address once created, read without the lock so that the
    // reporting path never waits for the System lock (a hook that reports
    // while another thread holds that lock and logs must not deadlock).
    Logger* loggerAddress;
    // The default randomizer's address once created, read without the lock
    // so that threads drawing often do not wait for one another there.
    Randomizer* randomizerAddress;
    // Read and written atomically for the same reason as the logger's.
    uint32_t flags;
};

} // namespace orrin

// Raising sites name their own file, line and function; the secondary code of
// every raise is ErrorCode::ALT_CODE. The RAISE forms throw and tell the compiler so.
#define ORRIN_REPORT(flags, code, message)                                                                        \
    ::orrin::System::report(nullptr, (flags), (code), ::orrin::ErrorCode::ALT_CODE, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, (message))
#define ORRIN_REPORTF(flags, code, ...)                                                                           \
    ::orrin::System::reportf(nullptr, (flags), (code), ::orrin::ErrorCode::ALT_CODE, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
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
        ::orrin::System::reportSyscallError(nullptr, 9, (errnum), (callName), (code), ::orrin::ErrorCode::ALT_CODE, __FILE_NAME__,     \
                                            __LINE__, __PRETTY_FUNCTION__, (text));                               \
        __builtin_unreachable();                                                                                  \
    } while (0)

#endif
