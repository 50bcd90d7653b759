/*
 * Exercises SyslogClient's name parsing, its priority arithmetic and its line formatting.
 * RecordingClient overrides send, so log and logWithoutHeader are checked through the exact lines
 * they hand over, while the static makeLine is compared directly. localTime builds instants whose
 * local reading is fixed, so the expected stamps hold in any time zone. cs and str convert between
 * C strings, cstring, String and std::string for the comparisons.
 */
#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_syslog_client.h"
#include "orrin_system.h"
#include "orrin_time.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using orrin::cstring;
using orrin::String;
using orrin::SyslogClient;
using orrin::Time;

// Records every line it is given.
class RecordingClient : public SyslogClient {
public:
    // Copies data and length instead of relying on a terminator, so a NUL byte inside a message
    // survives into the recorded line.
    void send(const cstring& line) override { lines.emplace_back(line.data, line.length); }
    std::vector<std::string> lines;
};

cstring cs(const char* s)
{
    // The length comes from strlen, so a cstring built here never covers bytes past the first NUL;
    // the message-bytes test builds its cstring by hand for that reason.
    return cstring(s, static_cast<uint32_t>(std::strlen(s)));
}

// The instant whose local wall-clock reading (at the process's zone offset)
// is the given date and time.
Time localTime(int year, int month, int day, int hour, int minute, int second)
{
    Time t;
    t.fromDateTime(year, month, day, hour, minute, second);
    // Subtracting the zone offset cancels the shift that a local-time stamp applies: with an
    // offset of 3600 seconds the instant moves one hour earlier, and the formatted reading comes
    // out as the requested hour.
    t.addSeconds(-static_cast<int64_t>(orrin::System::getZoneOffset()));
    return t;
}

std::string str(const String& s)
{
    // Uses the explicit length, so the conversion does not stop at an embedded NUL.
    return std::string(s.c_str(), s.length());
}

TEST(SyslogClientTest, ParsesNamesIgnoringAsciiCase)
{
    struct Row {
        const char* name;
        int facility;
        int severity;
    };
    // Each name is tried both as a facility and as a severity, and -1 marks a name the parser must
    // reject: kern is only a facility, crit is only a severity, and panic and local8 are neither.
    const Row rows[] = {
        {"kern", 0, -1},      {"KERN", 0, -1},        {"kernel", 0, -1},   {"security", 10, -1},
        {"authpriv", 10, -1}, {"local7", 23, -1},     {"local8", -1, -1},  {"", -1, -1},
        {"Warning", -1, 4},   {"panic", -1, -1},      {"crit", -1, 2},     {"Information", -1, 6},
        {"DEBUG", -1, 7},     {"emerg", -1, 0},       {"ftp", 11, -1},     {"local0", 16, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SyslogClient::parseFacility(row.name), row.facility) << row.name;
        EXPECT_EQ(SyslogClient::parseSeverity(row.name), row.severity) << row.name;
    }
    EXPECT_EQ(SyslogClient::parseFacility(nullptr), -1);
    EXPECT_EQ(SyslogClient::parseSeverity(nullptr), -1);
}

TEST(SyslogClientTest, PriorityClampsFacilityAndSeverity)
{
    struct Row {
        uint32_t facility, severity, pri;
    };
    // The expected values follow facility * 8 + severity, e.g. 16 and 6 give 128 + 6 = 134.
    // Out-of-range inputs such as 200/9 or all-ones give 999, and 124/7 reaches 999 through the
    // formula itself (992 + 7).
    const Row rows[] = {
        {23, 7, 191}, {200, 9, 999}, {0, 0, 0}, {16, 6, 134}, {1, 5, 13}, {0xFFFFFFFF, 0xFFFFFFFF, 999}, {124, 7, 999},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SyslogClient::makePri(row.facility, row.severity), row.pri) << row.facility << "/" << row.severity;
}

TEST(SyslogClientTest, LineWithHeaderMatchesTheDocumentedExample)
{
    RecordingClient client;
    client.log(16, 6, localTime(2026, 3, 5, 9, 7, 2), cs("gen01"), cs("hello"));
    ASSERT_EQ(client.lines.size(), 1u);
    EXPECT_EQ(client.lines[0], "<134>Mar 05 09:07:02 gen01 hello");
    // Counted: "<134>" is 5 bytes, the stamp 15, "gen01" 5 and "hello" 5, plus two spaces, making
    // 32.
    EXPECT_EQ(client.lines[0].size(), 32u);
}

TEST(SyslogClientTest, DayIsZeroPaddedAndEveryMonthIsEnglish)
{
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m) {
        String line = SyslogClient::makeLine(0, 0, localTime(2025, m, 1, 0, 0, 0), cs("h"), cs("x"));
        // Day 1 must print as "01", and priority 0 as "<0>".
        EXPECT_EQ(str(line), std::string("<0>") + months[m - 1] + " 01 00:00:00 h x");
    }
    String late = SyslogClient::makeLine(23, 7, localTime(2024, 12, 31, 23, 59, 59), cs("h"), cs("m"));
    EXPECT_EQ(str(late), "<191>Dec 31 23:59:59 h m");
}

// Under a German locale strftime would print "Mär" and "Dez"; the stamp
// must not follow the locale.
TEST(SyslogClientTest, ForeignLocaleChangesNeitherMonthsNorNames)
{
    // The current locale is saved first, so it can be restored before any expectation runs and
    // later tests see the original locale.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        MISSING_PREREQUISITE() << "locale de_DE.UTF-8 not generated";
    String march = SyslogClient::makeLine(16, 6, localTime(2026, 3, 5, 9, 7, 2), cs("gen01"), cs("hello"));
    String december = SyslogClient::makeLine(16, 6, localTime(2026, 12, 24, 18, 0, 0), cs("gen01"), cs("x"));
    // parseSeverity runs while the foreign locale is still active, so its case folding is checked
    // under that locale too.
    int severity = SyslogClient::parseSeverity("INFO");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(str(march), "<134>Mar 05 09:07:02 gen01 hello");
    EXPECT_EQ(str(december), "<134>Dec 24 18:00:00 gen01 x");
    EXPECT_EQ(severity, 6);
}

TEST(SyslogClientTest, EmptyMessagesKeepTheirSeparatingSpace)
{
    RecordingClient client;
    // A default cstring stands for an empty message; the space after the host is still emitted.
    client.log(1, 5, localTime(2026, 3, 1, 12, 0, 0), cs("host"), cstring());
    client.logWithoutHeader(1, 5, cstring());
    client.logWithoutHeader(200, 9, cs("a b"));
    ASSERT_EQ(client.lines.size(), 3u);
    EXPECT_EQ(client.lines[0], "<13>Mar 01 12:00:00 host ");
    EXPECT_EQ(client.lines[1], "<13> ");
    // logWithoutHeader applies the same clamp as makePri: 200/9 becomes 999.
    EXPECT_EQ(client.lines[2], "<999> a b");
}

TEST(SyslogClientTest, MessageBytesPassUnchanged)
{
    const char raw[] = "a\nb\0c%s\xff";
    RecordingClient client;
    // sizeof minus one drops only the literal's terminator, keeping the newline, the inner NUL,
    // the format sequence and the 0xff byte; 3 * 8 + 3 gives the expected <27>.
    client.logWithoutHeader(3, 3, cstring(raw, sizeof(raw) - 1));
    ASSERT_EQ(client.lines.size(), 1u);
    EXPECT_EQ(client.lines[0], std::string("<27> ") + std::string(raw, sizeof(raw) - 1));
}

TEST(SyslogClientTest, CurrentTimeAndLocalHostName)
{
    RecordingClient client;
    String host = orrin::InetAddress::getLocalName();
    EXPECT_EQ(str(client.getHostName()), str(host));
    // This overload takes no time and no host, so it stamps the current time and getHostName, and
    // only the shape of the line is matched; 4 * 8 + 2 gives <34>.
    client.log(4, 2, cs("now"));
    ASSERT_EQ(client.lines.size(), 1u);
    std::regex form("<34>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] " +
                    str(host) + " now");
    EXPECT_TRUE(std::regex_match(client.lines[0], form)) << client.lines[0];
}

} // namespace
