/*
 * Checks Time, a count of Julian seconds plus a twelve-digit fraction, through construction, range
 * checks, conversions to POSIX and serial seconds, breakdown into TimeElems at a zone, second,
 * day, month and year moves, pattern decoding and formatting. Julian second 0 is -4713-01-01 12:00
 * UTC and MAX_JULIAN_SECOND is the last second of year 2099999999. Going below the range raises
 * 26009 and going above raises 26008; moves carry an overflow message, while construction and
 * serial conversion carry none. Most cases also check that a failed call leaves the time and its
 * fraction unchanged. Month and year moves are compared with a python3 script through time_oracle,
 * and that test skips when python3 is absent.
 */
#include "orrin_time.h"
#include "orrin_exception.h"
#include "orrin_system.h"
#include "orrin_time_util.h"

#include "orrin_time_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using orrin::Time;
using orrin::TimeElems;

namespace {

// Runs the action and returns "code message" of what it raised, or "none".
std::string raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const orrin::exception& e) {
        char text[600];
        snprintf(text, sizeof text, "%X %s", unsigned(e.getCode()), e.what());
        return std::string(text);
    }
    return "none";
}

// Breaks the time down at zone 0 and ignores the fraction. The year uses %d, so negative and
// ten-digit years print in full.
std::string utc(const Time& time)
{
    TimeElems e = time.toTimeElems(0);
    char text[64];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", e.getYear(), e.getMonth(), e.getDay(), e.getHour(),
             e.getMinute(), e.getSecond());
    return text;
}

// fromDateTime raises for invalid dates and for times outside the range. Hour, minute and second
// default to midnight.
Time at(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0)
{
    Time time;
    time.fromDateTime(year, month, day, hour, minute, second);
    return time;
}

// addSeconds and addDays raise with this message; addYears and addMonths raise with YEAR_OVERFLOW.
const char* const SECOND_OVERFLOW = "Exceeded the expression capability of 'julian second'.";
const char* const YEAR_OVERFLOW = "Exceeded the expression capability.";

TEST(Time, ConstructionAndCopy)
{
    Time zero;
    EXPECT_EQ(zero.getJulianSecond(), 0);
    EXPECT_EQ(zero.getFractionSecond(), 0);

    Time epoch(0, Time::POSIX_EPOCH);
    EXPECT_EQ(utc(epoch), "1970-01-01 00:00:00");
    EXPECT_EQ(epoch.getPosixTime(), 0);

    Time copy(epoch);
    copy.setFractionSecond(5);
    Time assigned;
    assigned = copy;
    Time& self = assigned;
    // Self-assignment must keep both the Julian second and the fraction.
    assigned = self;
    EXPECT_EQ(assigned.getJulianSecond(), Time::POSIX_EPOCH);
    EXPECT_EQ(assigned.getFractionSecond(), 5);

    // 1577934245 is 2020-01-02 03:04:05 UTC, as checked at 668. The fraction set on the elements
    // carries into the Time.
    TimeElems elems = Time(1577934245, Time::POSIX_EPOCH).toTimeElems(0);
    elems.setFraction(250);
    Time fromElems(elems);
    EXPECT_EQ(fromElems.getJulianSecond(), 212444694245);
    EXPECT_EQ(fromElems.getFractionSecond(), 250);
}

// serial plus offset is range-checked before anything is stored. Sums past int64, such as
// LLONG_MIN plus -1, still report the side they fall on instead of wrapping. On success the
// fraction resets to 0; on failure the Julian second 7 and fraction 9 stay.
TEST(Time, SerialSecondsAreCheckedBeforeTheyAreStored)
{
    struct Case {
        int64_t serial;
        int64_t offset;
        const char* outcome;
    };
    const Case cases[] = {
        {0, 0, "none"},
        {-5, 5, "none"},
        {Time::MAX_JULIAN_SECOND, 0, "none"},
        {-1, 0, "26009 "},
        {0, -1, "26009 "},
        {LLONG_MIN, -1, "26009 "},
        {LLONG_MIN, LLONG_MIN, "26009 "},
        {Time::MAX_JULIAN_SECOND, 1, "26008 "},
        {LLONG_MAX, 1, "26008 "},
        {LLONG_MAX, LLONG_MAX, "26008 "},
    };
    for (const Case& c : cases) {
        Time time(7, 0);
        time.setFractionSecond(9);
        EXPECT_EQ(raised([&] { time.fromSerialSecond(c.serial, c.offset); }), c.outcome)
            << c.serial << " + " << c.offset;
        if (std::string(c.outcome) == "none") {
            EXPECT_EQ(time.getJulianSecond(), c.serial + c.offset);
            EXPECT_EQ(time.getFractionSecond(), 0);
        } else {
            EXPECT_EQ(time.getJulianSecond(), 7);
            EXPECT_EQ(time.getFractionSecond(), 9);
        }
    }
    // The constructor applies the same check.
    EXPECT_EQ(raised([] { Time(-1, 0); }), "26009 ");
}

TEST(Time, RangeEnds)
{
    EXPECT_EQ(utc(Time(0, 0)), "-4713-01-01 12:00:00");
    EXPECT_EQ(utc(Time(Time::MAX_JULIAN_SECOND, 0)), "2099999999-12-31 23:59:59");
    EXPECT_EQ(utc(at(2099999999, 12, 31, 23, 59, 59)), "2099999999-12-31 23:59:59");
    EXPECT_EQ(raised([] { at(2100000000, 1, 1); }), "26008 ");
    // Noon on -4713-01-01 is Julian second 0, so one second earlier is below the range.
    EXPECT_EQ(raised([] { at(-4713, 1, 1, 11, 59, 59); }), "26009 ");
    EXPECT_EQ(at(-4713, 1, 1, 12).getJulianSecond(), 0);
}

TEST(Time, SerialAndPosixSeconds)
{
    Time epoch(0, Time::POSIX_EPOCH);
    EXPECT_EQ(epoch.getSerialSecond(Time::POSIX_EPOCH), 0);
    EXPECT_EQ(epoch.getSerialSecond(0), Time::POSIX_EPOCH);
    // getSerialSecond returns the Julian second minus the offset and raises unless the result lies
    // in 0..MAX_JULIAN_SECOND. A negative or huge offset pushes the result above the top, giving
    // 26008.
    EXPECT_EQ(raised([&] { epoch.getSerialSecond(Time::POSIX_EPOCH + 1); }), "26009 ");
    EXPECT_EQ(raised([&] { epoch.getSerialSecond(LLONG_MAX); }), "26009 ");
    EXPECT_EQ(raised([&] { epoch.getSerialSecond(LLONG_MIN); }), "26008 ");
    EXPECT_EQ(raised([&] { epoch.getSerialSecond(-Time::MAX_JULIAN_SECOND); }), "26008 ");

    Time before(-1, Time::POSIX_EPOCH);
    // POSIX time cannot be negative, so a time before the epoch raises 26009.
    EXPECT_EQ(raised([&] { before.getPosixTime(); }), "26009 ");
    EXPECT_EQ(at(2020, 1, 2, 3, 4, 5).getPosixTime(), 1577934245);
}

// 2023-02-29, hour 24 and year 0 each raise "Invalid date.". Year 0 fails because the calendar
// runs from -1 straight to 1, and the failed calls leave the time unchanged.
TEST(Time, FromElementsValidatesThem)
{
    TimeElems elems;
    elems.setYear(2023);
    elems.setMonth(2);
    elems.setDay(29);
    Time time(11, 0);
    EXPECT_EQ(raised([&] { time.fromTimeElems(elems); }), "28013 Invalid date.");
    EXPECT_EQ(raised([] { at(2023, 1, 1, 24, 0, 0); }), "28013 Invalid date.");
    EXPECT_EQ(raised([] { at(0, 1, 1); }), "28013 Invalid date.");
    EXPECT_EQ(time.getJulianSecond(), 11);

    // The zone is subtracted to reach UTC; a leap second runs into the next minute.
    elems.setDay(28);
    elems.setHour(9);
    elems.setZone(32400);
    // 09:00 at +9 h minus the zone gives 00:00 UTC.
    EXPECT_EQ(utc(time.fromTimeElems(elems)), "2023-02-28 00:00:00");
    EXPECT_EQ(utc(at(2016, 12, 31, 23, 59, 60)), "2017-01-01 00:00:00");
}

// The fraction must lie in 0..MAX_FRACTION. Out-of-range values raise AA022 and are not stored.
TEST(Time, Fraction)
{
    Time time;
    EXPECT_EQ(raised([&] { time.setFractionSecond(-1); }), "AA022 ");
    EXPECT_EQ(raised([&] { time.setFractionSecond(Time::MAX_FRACTION + 1); }), "AA022 ");
    EXPECT_EQ(raised([&] { time.setFractionSecond(LLONG_MIN); }), "AA022 ");
    time.setFractionSecond(Time::MAX_FRACTION);
    EXPECT_EQ(time.getFractionSecond(), Time::MAX_FRACTION);
    // Breaking a time down leaves the fraction out of the elements.
    TimeElems elems = time.toTimeElems(0);
    EXPECT_TRUE(elems.has(TimeElems::FRACTION));
    EXPECT_EQ(elems.getFraction(), 0);
}

TEST(Time, BreakdownAtAZone)
{
    // Julian 0 is noon, so at -43201 s local time is one second before the previous midnight:
    // -4714-12-31 23:59:59. The zone is kept and every field flag is set.
    TimeElems elems = Time(0, 0).toTimeElems(-43201);
    EXPECT_EQ(elems.getYear(), -4714);
    EXPECT_EQ(elems.getMonth(), 12);
    EXPECT_EQ(elems.getDay(), 31);
    EXPECT_EQ(elems.getHour(), 23);
    EXPECT_EQ(elems.getSecond(), 59);
    EXPECT_EQ(elems.getZone(), -43201);
    EXPECT_TRUE(elems.has(TimeElems::ALL));

    // 20:30 UTC at +9 h is 05:30 local, and 2024 being a leap year rolls the date to March 1.
    // Converting the elements back subtracts the zone again.
    Time time = at(2024, 2, 29, 20, 30, 0);
    TimeElems tokyo = time.toTimeElems(32400);
    EXPECT_EQ(tokyo.getDay(), 1);
    EXPECT_EQ(tokyo.getMonth(), 3);
    EXPECT_EQ(tokyo.getHour(), 5);
    EXPECT_EQ(Time(tokyo).getJulianSecond(), time.getJulianSecond());
}

TEST(Time, NowIsTheWallClock)
{
    time_t before = time(nullptr);
    Time now = Time::now();
    Time set;
    set.setCurrentTime();
    time_t after = time(nullptr);
    EXPECT_GE(now.getPosixTime(), int64_t(before));
    // Time::now must not be later than the following setCurrentTime call, and both must fall
    // between the two time() readings.
    EXPECT_LE(now.getJulianSecond(), set.getJulianSecond());
    EXPECT_LE(set.getPosixTime(), int64_t(after));
    // The fraction moves in steps of 1000000 twelfth-digit units, that is whole microseconds.
    EXPECT_EQ(now.getFractionSecond() % 1000000, 0);
}

TEST(Time, AddSecondsAndDaysStayInRange)
{
    struct Case {
        int64_t start;
        bool days;
        int64_t n;
        const char* outcome;
        int64_t result;
    };
    const int64_t max = Time::MAX_JULIAN_SECOND;
    // 106751991167300 days times 86400 still fits in int64 but exceeds the range. One more day
    // overflows the product itself, and both cases must still raise 26008. The last row moves as
    // far back as whole days allow, leaving max % 86400.
    const Case cases[] = {
        {0, false, -1, "26009", 0},
        {0, false, LLONG_MIN, "26009", 0},
        {max, false, 1, "26008", 0},
        {max, false, LLONG_MAX, "26008", 0},
        {1, false, LLONG_MAX, "26008", 0},
        {max, false, -max, "none", 0},
        {100, false, -100, "none", 0},
        {0, false, max, "none", max},
        {0, true, 1, "none", 86400},
        {86400, true, -1, "none", 0},
        {43200, true, -1, "26009", 0},
        {0, true, 106751991167300, "26008", 0},
        {0, true, 106751991167301, "26008", 0},
        {0, true, -106751991167301, "26009", 0},
        {0, true, LLONG_MIN, "26009", 0},
        {0, true, LLONG_MAX, "26008", 0},
        {max, true, -(max / 86400), "none", max % 86400},
    };
    for (const Case& c : cases) {
        Time time(c.start, 0);
        time.setFractionSecond(123);
        std::string outcome =
            raised([&] { c.days ? time.addDays(c.n) : time.addSeconds(c.n); });
        std::string expected = std::string(c.outcome) == "none" ? "none" : std::string(c.outcome) + " " + SECOND_OVERFLOW;
        EXPECT_EQ(outcome, expected) << c.start << (c.days ? " days " : " seconds ") << c.n;
        EXPECT_EQ(time.getJulianSecond(), outcome == "none" ? c.result : c.start);
        // Moves change only the Julian second; the fraction of 123 is never touched.
        EXPECT_EQ(time.getFractionSecond(), 123);
    }
}

TEST(Time, CalendarMoves)
{
    struct Case {
        const char* start;
        bool years;
        int64_t n;
        const char* result;
    };
    // A move that lands past the end of a month clamps to its last day. Moves skip year 0 in both
    // directions. Years before 1582 are leap every fourth year, so 1500-02-29 exists. October
    // 5..14 of 1582 do not exist, so a move landing there goes to 1582-10-20.
    const Case cases[] = {
        {"2023-01-31 10:11:12", false, 1, "2023-02-28 10:11:12"},
        {"2024-01-31 00:00:00", false, 1, "2024-02-29 00:00:00"},
        {"2023-03-31 00:00:00", false, -1, "2023-02-28 00:00:00"},
        {"2024-03-31 00:00:00", false, -1, "2024-02-29 00:00:00"},
        {"2024-05-15 00:00:00", false, -13, "2023-04-15 00:00:00"},
        {"2024-05-15 00:00:00", false, 12, "2025-05-15 00:00:00"},
        {"2024-11-30 00:00:00", false, 3, "2025-02-28 00:00:00"},
        {"2024-12-31 00:00:00", false, 0, "2024-12-31 00:00:00"},
        {"2024-02-29 00:00:00", true, 1, "2025-02-28 00:00:00"},
        {"2024-02-29 00:00:00", true, 4, "2028-02-29 00:00:00"},
        {"2024-02-29 00:00:00", true, -124, "1900-02-28 00:00:00"},
        {"2024-02-29 00:00:00", true, -524, "1500-02-29 00:00:00"},
        {"1-03-01 00:00:00", true, -1, "-1-03-01 00:00:00"},
        {"-1-02-29 06:00:00", true, 1, "1-02-28 06:00:00"},
        {"1-01-15 00:00:00", false, -1, "-1-12-15 00:00:00"},
        {"-1-12-15 00:00:00", false, 1, "1-01-15 00:00:00"},
        {"2099999999-11-30 00:00:00", false, 1, "2099999999-12-30 00:00:00"},
        {"1582-09-10 00:00:00", false, 1, "1582-10-20 00:00:00"},
        {"1582-11-10 00:00:00", false, -1, "1582-10-20 00:00:00"},
    };
    for (const Case& c : cases) {
        int year, month, day, hour, minute, second;
        ASSERT_EQ(sscanf(c.start, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second), 6);
        Time time = at(year, month, day, hour, minute, second);
        time.setFractionSecond(77);
        c.years ? time.addYears(c.n) : time.addMonths(c.n);
        EXPECT_EQ(utc(time), c.result) << c.start << (c.years ? " years " : " months ") << c.n;
        EXPECT_EQ(time.getFractionSecond(), 77);
    }
}

TEST(Time, CalendarMovesOutsideTheRangeRaise)
{
    struct Case {
        bool years;
        int64_t n;
        const char* code;
    };
    // Very large counts and moves past either range end raise YEAR_OVERFLOW and must leave the
    // starting second unchanged.
    const Case cases[] = {
        {true, LLONG_MAX, "26008"},
        {true, LLONG_MIN, "26009"},
        {true, 2147483647, "26008"},
        {true, 2100000000 - 2000, "26008"},
        {true, -6714, "26009"},
        {false, LLONG_MAX, "26008"},
        {false, LLONG_MIN, "26009"},
        {false, int64_t(12) * 2147481647 + 11, "26008"},
        {false, -12 * 6714, "26009"},
    };
    for (const Case& c : cases) {
        Time time = at(2000, 1, 1);
        int64_t before = time.getJulianSecond();
        EXPECT_EQ(raised([&] { c.years ? time.addYears(c.n) : time.addMonths(c.n); }),
                  std::string(c.code) + " " + YEAR_OVERFLOW)
            << (c.years ? "years " : "months ") << c.n;
        EXPECT_EQ(time.getJulianSecond(), before);
    }
    Time first = at(-4713, 1, 1, 12);
    // -4713 plus 6712 is 1999 by arithmetic, but skipping year 0 lands on 2000.
    EXPECT_EQ(utc(first.addYears(6712)), "2000-01-01 12:00:00");
}

// Month and year moves of random dates from 4000 BC to AD 9999, judged by a
// python script that counts months on its own calendar tables.
TEST(Time, CalendarMovesAgreeWithPython)
{
    // The script converts to a zero-free year index before counting months, and prints "skip" for
    // dates that fall in the 1582 gap.
    REQUIRE_PROGRAM("/usr/bin/python3");
    const char* script = R"PY(
import sys
def leap(y):
    if y < 1582:
        Y = y + 1 if y < 0 else y
        return Y % 4 == 0
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)
def length(y, m):
    return 29 if m == 2 and leap(y) else [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]
for line in sys.stdin:
    kind, y, m, d, n = line.split()
    y, m, d, n = int(y), int(m), int(d), int(n)
    Y = y + 1 if y < 0 else y
    index = Y * 12 + (m - 1) + (n if kind == "months" else 12 * n)
    Y, m = divmod(index, 12)
    m += 1
    y = Y - 1 if Y <= 0 else Y
    d = min(d, length(y, m))
    if (y, m) == (1582, 10) and 4 < d < 15:
        print("skip")
    else:
        print("%d-%02d-%02d" % (y, m, d))
)PY";
    struct Move {
        std::string kind;
        Time start;
        int64_t n;
    };
    std::mt19937_64 random(29);
    std::vector<Move> moves;
    std::ostringstream input;
    // Starts are uniform between -4000-01-01 and 9999-12-31, and n lies in [-2000, 2000].
    for (int i = 0; i < 3000; ++i) {
        Time start(int64_t(random() % uint64_t(at(9999, 12, 31).getJulianSecond() - at(-4000, 1, 1).getJulianSecond())) +
                       at(-4000, 1, 1).getJulianSecond(),
                   0);
        bool years = i % 2 == 1;
        int64_t n = int64_t(random() % 4001) - 2000;
        TimeElems e = start.toTimeElems(0);
        std::string kind = years ? "years" : "months";
        // For month moves n/12 approximates the target year. Moves whose target falls outside
        // -4600..12000 are dropped before any input line is written, so moves and lines keep the
        // same order.
        int64_t targetYear = int64_t(e.getYear()) + (years ? n : n / 12);
        if (targetYear < -4600 || targetYear > 12000)
            continue;
        moves.push_back({kind, start, n});
        input << kind << " " << e.getYear() << " " << e.getMonth() << " " << e.getDay() << " " << n << "\n";
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(time_oracle::runPython(script, input.str(), lines));
    ASSERT_EQ(lines.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        if (lines[i] == "skip")
            continue;
        Time moved(moves[i].start);
        moves[i].kind == "years" ? moved.addYears(moves[i].n) : moved.addMonths(moves[i].n);
        std::string startText = utc(moves[i].start);
        std::string movedText = utc(moved);
        EXPECT_EQ(movedText.substr(0, movedText.find(' ')), lines[i])
            << startText << " " << moves[i].kind << " " << moves[i].n;
        EXPECT_EQ(movedText.substr(movedText.find(' ')), startText.substr(startText.find(' ')));
    }
}

} // namespace

TEST(Time, DecodeWithPatterns)
{
    Time time;
    time.decode(orrin::cstring("2020-01-02 03:04:05", 19), "%Y-%M-%D %H:%m:%s");
    EXPECT_EQ(time.getJulianSecond(), 212444694245);
    EXPECT_EQ(time.getPosixTime(), 1577934245);
    EXPECT_EQ(time.getFractionSecond(), 0);

    const int zone = 32400;
    const char* pattern = "%Y-%M-%D %H:%m:%s";
    const char* text = "2020-01-02 03:04:05 trailing";
    Time zoned;
    // A null end, one pattern, no defaults and a +9 h zone: the parse stops after the matched 19
    // characters and subtracts the zone.
    EXPECT_EQ(zoned.parsemEx(text, nullptr, &pattern, 1, nullptr, &zone), text + 19);
    EXPECT_EQ(zoned.getJulianSecond(), 212444694245 - 32400);

    // The first pattern that gives a valid time wins; an invalid date moves
    // on to the next pattern.
    const char* patterns[] = {"YYYY-MM-DD", "%Y/%M/%D", "%D.%M.%Y"};
    const struct {
        const char* text;
        const char* date;
    } cases[] = {{"2023/02/28", "2023-02-28 00:00:00"},
                 {"29.02.2024", "2024-02-29 00:00:00"},
                 {"2023-02-29", nullptr}};
    for (const auto& c : cases) {
        Time t;
        const char* end = t.decodemCalmly(orrin::cstring(c.text, uint32_t(strlen(c.text))), patterns, 3);
        if (c.date == nullptr) {
            EXPECT_EQ(end, nullptr) << c.text;
            continue;
        }
        EXPECT_EQ(utc(t), c.date) << c.text;
    }
    Time unchanged(5, 0);
    EXPECT_EQ(raised([&] { unchanged.decode(orrin::cstring("2023-02-29", 10), "YYYY-MM-DD"); }),
              "28019 Invalid date: '2023-02-29'.");
    EXPECT_EQ(unchanged.getJulianSecond(), 5);
    EXPECT_EQ(raised([&] { unchanged.decode(orrin::cstring("x", 1), nullptr); }), "AA022 ");
    EXPECT_EQ(raised([&] { unchanged.decodem(orrin::cstring("x", 1), nullptr, 1); }), "AA022 ");
    // A null pattern list raises AA022 from decode and decodem, but decodemCalmly only returns
    // nullptr.
    EXPECT_EQ(unchanged.decodemCalmly(orrin::cstring("x", 1), nullptr, 1), nullptr);
    // A start pointer past the end pointer fails with nullptr.
    EXPECT_EQ(unchanged.parsemEx(text + 1, text, &pattern, 1, nullptr, nullptr), nullptr);
}

TEST(Time, ParsingFillsMissingFields)
{
    // Coarser fields than the finest given come from today's UTC date.
    int64_t before = orrin::TimeUtil::getCurrentJulianSecond();
    Time time;
    time.decode(orrin::cstring("13:45", 5), "%H:%m");
    int64_t after = orrin::TimeUtil::getCurrentJulianSecond();
    TimeElems today = time.toTimeElems(0);
    EXPECT_EQ(today.getHour(), 13);
    EXPECT_EQ(today.getMinute(), 45);
    EXPECT_EQ(today.getSecond(), 0);
    // Adding half a day moves the noon-based Julian day boundary to UTC midnight. Comparing with
    // both readings lets the check pass if midnight falls during the decode.
    int64_t dayOfTime = (time.getJulianSecond() + 43200) / 86400;
    EXPECT_TRUE(dayOfTime == (before + 43200) / 86400 || dayOfTime == (after + 43200) / 86400);

    // Finer fields than the finest given take their lowest values.
    time.decode(orrin::cstring("1999-07", 7), "%Y-%M");
    EXPECT_EQ(utc(time), "1999-07-01 00:00:00");
    time.decode(orrin::cstring("2023", 4), "%Y");
    EXPECT_EQ(utc(time), "2023-01-01 00:00:00");

    // With defaults, a missing field is an error.
    TimeElems defaults;
    defaults.setYear(2001);
    const char* pattern = "%H:%m";
    EXPECT_EQ(raised([&] { time.parsemEx("13:45", nullptr, &pattern, 1, &defaults, nullptr); }),
              "2600A Insufficient date/time parameters.");
    defaults.setMonth(2);
    defaults.setDay(3);
    defaults.setSecond(9);
    ASSERT_NE(time.parsemEx("13:45", nullptr, &pattern, 1, &defaults, nullptr), nullptr);
    EXPECT_EQ(utc(time), "2001-02-03 13:45:09");
}

TEST(Time, FormatAndEncode)
{
    Time time;
    time.fromDateTime(2024, 2, 9, 13, 5, 7);
    time.setFractionSecond(120000000000);
    // "%.m" drops trailing zeros, so 0.12 s prints "12".
    EXPECT_EQ(std::string(time.format("%b DD HH:mm:ss %.m", 0).c_str()), "Feb 09 13:05:07 12");
    // The zone shifts the printed clock: 13:05 UTC at +9 h prints 22:05.
    EXPECT_EQ(std::string(time.format("YYYY-MM-DD HH:mm %Z", 32400).c_str()), "2024-02-09 22:05 +0900");
    EXPECT_EQ(std::string(time.encodeRfc1123Time(0).c_str()), "Fri, 09 Feb 2024 13:05:07 GMT");
    EXPECT_EQ(std::string(time.encodeRfc1123Time(-5400).c_str()), "Fri, 09 Feb 2024 11:35:07 -0130");
    EXPECT_EQ(std::string(time.encodeGeneralizedTime(0).c_str()), "20240209130507Z");
    EXPECT_EQ(raised([&] { time.format(nullptr, 0); }), "AA022 ");

    // Without a zone the local offset of the process applies.
    int32_t local = orrin::System::getZoneOffset();
    // The overload without a zone must give the same text as passing System::getZoneOffset
    // explicitly.
    EXPECT_EQ(std::string(time.format("YYYYMMDDHHmmss %ZZZZ").c_str()),
              std::string(time.format("YYYYMMDDHHmmss %ZZZZ", local).c_str()));

    Time far(Time::MAX_JULIAN_SECOND, 0);
    // RFC 1123 form cannot hold the top year of the range, so it raises with that year in the
    // message.
    EXPECT_EQ(raised([&] { far.encodeRfc1123Time(0); }), "28013 Unsupported year for RFC1123 time: 2099999999.");
}
