#ifndef ORRIN_SYSLOG_CLIENT_H
#define ORRIN_SYSLOG_CLIENT_H

#include "orrin_cstring.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_time.h"

#include <cstdint>

namespace orrin {

// Turns a facility, a severity and a message into one syslog line and hands
// it to the transport's send. Two line forms, neither with a terminator:
//   with header:    "<PRI>Mmm DD HH:mm:ss host message"
//   without header: "<PRI> message"
// The time stamp is in the process's local zone offset, its month name from
// the fixed English table of TimeFormat (never from the locale), the day
// always two digits. No lock: a client is used by one thread at a time
// unless wrapped in LockingSyslogClient.
class SyslogClient {
public:
    struct NameCode {
        const char* name;
        int code;
    };

    // Facility and severity names with their codes, searched in row order.
    static const NameCode FACILITY_NAMES[22];
    static const NameCode SEVERITY_NAMES[12];

    // Delivers one finished line.
    virtual void send(const cstring& line) = 0;
    virtual ~SyslogClient() = default;

    // log with the current time and this client's host name.
    void log(uint32_t facility, uint32_t severity, const cstring& message);
    // Builds the line with header and sends it.
    void log(uint32_t facility, uint32_t severity, const Time& time, const cstring& host, const cstring& message);
    // Builds the line without time and host and sends it.
    void logWithoutHeader(uint32_t facility, uint32_t severity, const cstring& message);

    // The line forms, as log and logWithoutHeader build them.
    static String makeLine(uint32_t facility, uint32_t severity, const Time& time, const cstring& host,
                           const cstring& message);
    static String makeLineWithoutHeader(uint32_t facility, uint32_t severity, const cstring& message);

    // The code of the first row whose name equals name ignoring ASCII case;
    // -1 for a null or unknown name.
    static int parseFacility(const char* name);
    static int parseSeverity(const char* name);
    // min(facility, 124) * 8 + min(severity, 7): at most 999.
    static uint32_t makePri(uint32_t facility, uint32_t severity);

    // The local host name taken at construction.
    const String& getHostName() const { return hostName; }

protected:
    // Takes the local host name; a failing gethostname raises ErrorCode::SYSCALL_FAILED.
    SyslogClient();

private:
    String hostName;
};

typedef smart_ptr<SyslogClient> SyslogClientPtr;

} // namespace orrin

#endif
