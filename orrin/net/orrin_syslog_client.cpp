/*
 * Formats syslog lines and hands them to send. Facility and severity names map to numeric codes
 * through two lookup tables, and the priority combines both codes. log builds a line with a
 * timestamp and host name, while logWithoutHeader leaves both out. The host name used by the short
 * log overload is read once, at construction.
 */
#include "orrin_syslog_client.h"

#include "orrin_inet_address.h"

namespace orrin {

// Several names share a code, such as kern and kernel; a lookup returns the first row that
// matches.
const SyslogClient::NameCode SyslogClient::FACILITY_NAMES[22] = {
    {"kern", 0},      {"kernel", 0},  {"user", 1},    {"mail", 2},    {"daemon", 3},   {"auth", 4},
    {"syslog", 5},    {"lpr", 6},     {"news", 7},    {"uucp", 8},    {"cron", 9},     {"authpriv", 10},
    {"security", 10}, {"ftp", 11},    {"local0", 16}, {"local1", 17}, {"local2", 18},  {"local3", 19},
    {"local4", 20},   {"local5", 21}, {"local6", 22}, {"local7", 23},
};

const SyslogClient::NameCode SyslogClient::SEVERITY_NAMES[12] = {
    {"emerg", 0}, {"alert", 1},   {"crit", 2},   {"critical", 2}, {"err", 3},          {"error", 3},
    {"warn", 4},  {"warning", 4}, {"notice", 5}, {"info", 6},     {"information", 6}, {"debug", 7},
};

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folding of ASCII letters only, so the locale never changes a match.
bool equalsIgnoreAsciiCase(const char* a, const char* b)
{
    // The loop stops at the end of either string, and the final check requires both to end
    // together, so kern does not match kernel.
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    }
    return *a == *b;
}

template <size_t N>
int findCode(const SyslogClient::NameCode (&table)[N], const char* name)
{
    // A null name and an unknown name both give -1.
    if (name == nullptr)
        return -1;
    for (const SyslogClient::NameCode& row : table) {
        if (equalsIgnoreAsciiCase(row.name, name))
            return row.code;
    }
    return -1;
}

} // namespace

SyslogClient::SyslogClient() : hostName(InetAddress::getLocalName()) {}

int SyslogClient::parseFacility(const char* name)
{
    return findCode(FACILITY_NAMES, name);
}

int SyslogClient::parseSeverity(const char* name)
{
    return findCode(SEVERITY_NAMES, name);
}

uint32_t SyslogClient::makePri(uint32_t facility, uint32_t severity)
{
    // Facility is capped at 124 and severity at 7; facility 16 and severity 6 give 16 * 8 + 6 =
    // 134.
    return (facility < 124 ? facility : 124) * 8 + (severity < 7 ? severity : 7);
}

String SyslogClient::makeLine(uint32_t facility, uint32_t severity, const Time& time, const cstring& host,
                              const cstring& message)
{
    String stamp = time.format("%b DD HH:mm:ss");
    String line;
    // The line is the priority in angle brackets, then the timestamp, host and message, separated
    // by spaces.
    line.format("<%u>%S %a %a", makePri(facility, severity), &stamp, &host, &message);
    return line;
}

String SyslogClient::makeLineWithoutHeader(uint32_t facility, uint32_t severity, const cstring& message)
{
    String line;
    // Only the priority and the message, separated by a space.
    line.format("<%u> %a", makePri(facility, severity), &message);
    return line;
}

void SyslogClient::log(uint32_t facility, uint32_t severity, const cstring& message)
{
    log(facility, severity, Time::now(), hostName, message);
}

void SyslogClient::log(uint32_t facility, uint32_t severity, const Time& time, const cstring& host,
                       const cstring& message)
{
    String line = makeLine(facility, severity, time, host, message);
    send(line);
}

void SyslogClient::logWithoutHeader(uint32_t facility, uint32_t severity, const cstring& message)
{
    String line = makeLineWithoutHeader(facility, severity, message);
    send(line);
}

} // namespace orrin
