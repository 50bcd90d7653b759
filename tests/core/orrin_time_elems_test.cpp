/*
 * Checks TimeElems, a broken-down date and time that records which fields were set and converts to
 * and from a count of seconds whose zero is noon of January 1, 4713 BC. The date uses the Julian
 * calendar up to 1582-10-04 and the Gregorian from 1582-10-15 onward, with no year 0, so 1 BC is
 * year -1. Unit cases cover defaults for absent fields, validity rules, and worked examples of
 * Julian Days. Two randomized tests compare the breakdown of many seconds against GNU date for the
 * Gregorian part and a Python script for the Julian part, and every sample must round-trip.
 */
#include "orrin_time_elems.h"
#include "orrin_time_util.h"

#include "orrin_time_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

using orrin::TimeElems;
using orrin::TimeUtil;

namespace {

// The second count of 1970-01-01 00:00:00, which the reform test checks; it is 2440587.5 days of
// 86400 seconds.
constexpr int64_t POSIX_EPOCH = 210866760000;
// The last representable second, 2099999999-12-31 23:59:59, as the range test shows.
constexpr int64_t MAX_JULIAN_SECOND = 66269747899540799;

// Every field is set, so each one is marked present even when it keeps its default of zero.
TimeElems makeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                       int32_t second = 0)
{
    TimeElems elems;
    elems.setYear(year);
    elems.setMonth(month);
    elems.setDay(day);
    elems.setHour(hour);
    elems.setMinute(minute);
    elems.setSecond(second);
    return elems;
}

// Weekday is printed as the class gives it, 0 for Sunday through 6 for Saturday; for example
// 2024-02-29 prints as wd4.
std::string describe(const TimeElems& e)
{
    char text[96];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d wd%d", e.getYear(), e.getMonth(), e.getDay(), e.getHour(),
             e.getMinute(), e.getSecond(), e.getWeekday());
    return text;
}

// Counts the day of the year from month lengths; the Gregorian test compares it with the %j field
// of date.
int32_t dayOfYear(const TimeElems& e)
{
    int32_t days = e.getDay();
    for (int32_t month = 1; month < e.getMonth(); ++month)
        days += TimeUtil::getDaysInMonth(e.getYear(), month);
    return days;
}

TEST(TimeElems, AbsentFieldsReadAsDefaults)
{
    TimeElems elems;
    EXPECT_EQ(elems.getFlags(), 0u);
    EXPECT_EQ(elems.getYear(), 1);
    EXPECT_EQ(elems.getMonth(), 1);
    EXPECT_EQ(elems.getDay(), 1);
    EXPECT_EQ(elems.getHour(), 0);
    // Fraction and zone also read as zero when absent.
    EXPECT_EQ(elems.getFraction(), 0);
    EXPECT_EQ(elems.getZone(), 0);
    // January 1 of AD 1 was a Saturday in the Julian calendar.
    EXPECT_EQ(elems.getWeekday(), 6);

    elems.setYear(2000);
    elems.setDay(20);
    EXPECT_TRUE(elems.has(TimeElems::YEAR | TimeElems::DAY));
    EXPECT_FALSE(elems.has(TimeElems::YEAR | TimeElems::MONTH));
    // Without a month the weekday is that of January 1, not of January 20.
    EXPECT_EQ(elems.getWeekday(), 6);
    elems.setMonth(3);
    // March 20, 2000 was a Monday, so setting the month changes the computed weekday from 6 to 1.
    EXPECT_EQ(elems.getWeekday(), 1);
    elems.setWeekday(5);
    // An explicitly set weekday is returned as stored, not recomputed.
    EXPECT_EQ(elems.getWeekday(), 5);

    elems.clear();
    EXPECT_EQ(elems.getFlags(), 0u);
    EXPECT_EQ(elems.getYear(), 1);
}

TEST(TimeElems, CompleteFillsDefaultsAndWeekday)
{
    TimeElems elems;
    elems.setYear(2024);
    elems.setMonth(2);
    elems.setDay(29);
    elems.setMinute(7);
    // complete marks every field present; absent hour and second become 0 and the weekday is
    // computed as Thursday.
    elems.complete();
    EXPECT_EQ(elems.getFlags(), uint32_t(TimeElems::ALL));
    EXPECT_EQ(describe(elems), "2024-02-29 00:07:00 wd4");
    EXPECT_EQ(elems.getFraction(), 0);
    EXPECT_EQ(elems.getZone(), 0);

    TimeElems copy;
    copy = elems;
    TimeElems& self = copy;
    // Self-assignment through a reference must leave the value unchanged.
    copy = self;
    EXPECT_EQ(describe(copy), describe(elems));
    EXPECT_EQ(TimeElems(copy).getFlags(), uint32_t(TimeElems::ALL));
}

TEST(TimeElems, Validity)
{
    struct Case {
        const char* what;
        TimeElems elems;
        bool valid;
    };
    auto with = [](TimeElems e, void (TimeElems::*set)(int32_t), int32_t value) {
        (e.*set)(value);
        return e;
    };
    TimeElems withFraction = makeDateTime(2023, 5, 6);
    // The fraction is valid from 0 up to 999999999999; a whole 10^12 and any negative value are
    // rejected.
    withFraction.setFraction(999999999999);
    TimeElems badFraction = makeDateTime(2023, 5, 6);
    badFraction.setFraction(1000000000000);
    TimeElems negativeFraction = makeDateTime(2023, 5, 6);
    negativeFraction.setFraction(-1);
    TimeElems noDay;
    noDay.setYear(2023);
    noDay.setMonth(5);
    const Case cases[] = {
        {"plain date", makeDateTime(2023, 5, 6, 23, 59, 59), true},
        {"year 0", makeDateTime(0, 5, 6), false},
        {"month 13", makeDateTime(2023, 13, 6), false},
        {"month 0", makeDateTime(2023, 0, 6), false},
        {"day 0", makeDateTime(2023, 5, 0), false},
        {"2023-02-29", makeDateTime(2023, 2, 29), false},
        {"2024-02-29", makeDateTime(2024, 2, 29), true},
        {"1900-02-29", makeDateTime(1900, 2, 29), false},
        {"Julian 1500-02-29", makeDateTime(1500, 2, 29), true},
        {"1 BC leap day", makeDateTime(-1, 2, 29), true},
        {"3 BC leap day", makeDateTime(-3, 2, 29), false},
        {"1582-10-04", makeDateTime(1582, 10, 4), true},
        {"1582-10-05 skipped", makeDateTime(1582, 10, 5), false},
        {"1582-10-14 skipped", makeDateTime(1582, 10, 14), false},
        {"1582-10-15", makeDateTime(1582, 10, 15), true},
        {"hour 24", makeDateTime(2023, 5, 6, 24), false},
        {"hour -1", makeDateTime(2023, 5, 6, -1), false},
        {"minute 60", makeDateTime(2023, 5, 6, 0, 60), false},
        {"second 60", makeDateTime(2023, 12, 31, 23, 59, 60), true},
        {"second 61", makeDateTime(2023, 5, 6, 0, 0, 61), false},
        {"zone 86400", with(makeDateTime(2023, 5, 6), &TimeElems::setZone, 86400), false},
        {"zone -86399", with(makeDateTime(2023, 5, 6), &TimeElems::setZone, -86399), true},
        {"right weekday", with(makeDateTime(2023, 5, 6), &TimeElems::setWeekday, 6), true},
        {"wrong weekday", with(makeDateTime(2023, 5, 6), &TimeElems::setWeekday, 5), false},
        {"largest fraction", withFraction, true},
        {"fraction of a whole second", badFraction, false},
        {"negative fraction", negativeFraction, false},
        {"no day", noDay, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.elems.isValid(), c.valid) << c.what;
}

TEST(TimeElems, LeapDay)
{
    EXPECT_TRUE(makeDateTime(2024, 2, 29).isLeapDay());
    EXPECT_FALSE(makeDateTime(2023, 2, 29).isLeapDay());
    TimeElems noYear;
    noYear.setMonth(2);
    noYear.setDay(29);
    // Without a year, February 29 cannot be confirmed as a leap day.
    EXPECT_FALSE(noYear.isLeapDay());
}

// Meeus' worked examples of Julian Days (Astronomical Algorithms, chapter
// 7), with his astronomical years turned into years without a year 0.
TEST(TimeElems, MeeusExamples)
{
    struct Case {
        int32_t year;
        int32_t month;
        double day;
        double julianDay;
    };
    const Case cases[] = {
        {1957, 10, 4.81, 2436116.31}, {333, 1, 27.5, 1842713.0},    {2000, 1, 1.5, 2451545.0},
        {1999, 1, 1.0, 2451179.5},    {1987, 1, 27.0, 2446822.5},   {1987, 6, 19.5, 2446966.0},
        {1988, 1, 27.0, 2447187.5},   {1988, 6, 19.5, 2447332.0},   {1900, 1, 1.0, 2415020.5},
        {1600, 1, 1.0, 2305447.5},    {1600, 12, 31.0, 2305812.5},  {837, 4, 10.3, 2026871.8},
        {-124, 12, 31.0, 1676496.5},  {-123, 1, 1.0, 1676497.5},    {-1001, 7, 12.5, 1356001.0},
        {-1001, 2, 29.0, 1355866.5},  {-1002, 8, 17.9, 1355671.4},  {-4713, 1, 1.5, 0.0},
        {-585, 5, 28.63, 1507900.13},
    };
    for (const Case& c : cases) {
        // Splits the fractional day into a time of day; for example 4.81 becomes day 4 and 69984
        // seconds, 19:26:24.
        int32_t day = int32_t(c.day);
        int32_t secondOfDay = int32_t(std::llround((c.day - day) * 86400));
        TimeElems elems = makeDateTime(c.year, c.month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
        // The expected count is the Julian Day times 86400, so 2000-01-01 12:00 at JD 2451545.0
        // gives 211813488000.
        int64_t expected = std::llround(c.julianDay * 86400);
        EXPECT_TRUE(elems.isValid()) << describe(elems);
        EXPECT_EQ(elems.toJulianSecond(), expected) << describe(elems);
        TimeElems back;
        // Converting back must restore the same fields and weekday.
        back.fromJulianSecond(expected);
        EXPECT_EQ(describe(back), describe(elems));
    }
}

TEST(TimeElems, RangeEndsAndCalendarReform)
{
    TimeElems elems;
    // Second 0 is noon of the first day, a Monday, and conversion marks every field present.
    EXPECT_EQ(describe(elems.fromJulianSecond(0)), "-4713-01-01 12:00:00 wd1");
    EXPECT_EQ(elems.getFlags(), uint32_t(TimeElems::ALL));
    EXPECT_EQ(describe(elems.fromJulianSecond(MAX_JULIAN_SECOND)), "2099999999-12-31 23:59:59 wd5");
    EXPECT_EQ(elems.toJulianSecond(), MAX_JULIAN_SECOND);
    // A zone shift may step just outside the range of an instant.
    EXPECT_EQ(describe(elems.fromJulianSecond(-43201)), "-4714-12-31 23:59:59 wd0");
    EXPECT_EQ(describe(elems.fromJulianSecond(MAX_JULIAN_SECOND + 1)), "2100000000-01-01 00:00:00 wd6");

    // Across the reform, October 4 and October 15 of 1582 are consecutive days.
    EXPECT_EQ(makeDateTime(1582, 10, 15).toJulianSecond() - makeDateTime(1582, 10, 4).toJulianSecond(), 86400);
    TimeElems reform = makeDateTime(1582, 10, 20, 6, 7, 8);
    EXPECT_EQ(describe(elems.fromJulianSecond(reform.toJulianSecond())), "1582-10-20 06:07:08 wd3");
    EXPECT_EQ(describe(elems.fromJulianSecond(makeDateTime(1582, 10, 4, 23, 59, 59).toJulianSecond() + 1)),
              "1582-10-15 00:00:00 wd5");

    EXPECT_EQ(makeDateTime(1970, 1, 1).toJulianSecond(), POSIX_EPOCH);
}

TEST(TimeElems, ZoneAndAbsentFieldsInToJulianSecond)
{
    TimeElems elems = makeDateTime(2020, 1, 2, 3, 4, 5);
    // 2020-01-02 03:04:05 is POSIX second 1577934245, plus POSIX_EPOCH.
    EXPECT_EQ(elems.toJulianSecond(), 212444694245);
    elems.setZone(32400);
    // The zone offset is subtracted, so a local time 32400 seconds ahead of zero zone gives an
    // earlier instant.
    EXPECT_EQ(elems.toJulianSecond(), 212444694245 - 32400);
    elems.setFraction(500000000000);
    // The fraction does not change the whole-second count.
    EXPECT_EQ(elems.toJulianSecond(), 212444694245 - 32400);

    TimeElems dateOnly;
    dateOnly.setYear(1970);
    dateOnly.setMonth(1);
    dateOnly.setDay(2);
    // With hour, minute and second absent, the date counts as midnight.
    EXPECT_EQ(dateOnly.toJulianSecond(), POSIX_EPOCH + 86400);
}

// Random instants over the Gregorian part of the range, down to the reform
// and up to the last second, broken down by GNU date.
TEST(TimeElems, GregorianBreakdownAgreesWithDate)
{
    // The test depends on date being installed at this path.
    REQUIRE_PROGRAM("/usr/bin/date");
    // The samples stay between the first Gregorian day and the last representable second,
    // converted to POSIX seconds for date.
    const int64_t firstPosix = makeDateTime(1582, 10, 15).toJulianSecond() - POSIX_EPOCH;
    const int64_t lastPosix = MAX_JULIAN_SECOND - POSIX_EPOCH;
    std::vector<int64_t> seconds = {
        firstPosix,
        -1,
        0,
        951782400,  // 2000-02-29
        951868800,  // 2000-03-01
        4107542400, // 2100-03-01
        4107456000, // 2100-02-28
        -5364662400, // 1800-01-01
        -11676096001, // 1599-12-31 23:59:59
        253402300799, // 9999-12-31 23:59:59
        253402300800,
        lastPosix,
    };
    // The fixed seed makes every run draw the same samples.
    std::mt19937_64 random(1582);
    for (int i = 0; i < 3000; ++i) {
        // Spread the samples over every order of magnitude, on both sides of 1970.
        int64_t magnitude = int64_t(1) << (random() % 56 + 1);
        int64_t value = int64_t(random() % uint64_t(magnitude));
        if (random() % 4 == 0)
            value = -value;
        if (value >= firstPosix && value <= lastPosix)
            seconds.push_back(value);
        // A second sample per round is drawn uniformly over the whole Gregorian span.
        seconds.push_back(firstPosix + int64_t(random() % uint64_t(lastPosix - firstPosix + 1)));
    }
    std::ostringstream input;
    for (int64_t s : seconds)
        input << "@" << s << "\n";
    std::vector<std::string> lines;
    // date reads one @seconds line per sample and prints year, month, day, time, day of year and
    // ISO weekday, all in UTC.
    ASSERT_TRUE(time_oracle::run("LC_ALL=C TZ=UTC /usr/bin/date -u -f - '+%Y %m %d %H %M %S %j %u'", input.str(), lines));
    ASSERT_EQ(lines.size(), seconds.size());
    for (size_t i = 0; i < seconds.size(); ++i) {
        TimeElems elems;
        elems.fromJulianSecond(seconds[i] + POSIX_EPOCH);
        long long year;
        int month, day, hour, minute, second, yday, isoWeekday;
        ASSERT_EQ(sscanf(lines[i].c_str(), "%lld %d %d %d %d %d %d %d", &year, &month, &day, &hour, &minute, &second,
                         &yday, &isoWeekday),
                  8)
            << lines[i];
        char expected[96];
        snprintf(expected, sizeof expected, "%lld-%02d-%02d %02d:%02d:%02d wd%d yd%d", year, month, day, hour, minute,
                 second, isoWeekday % 7, yday);
        EXPECT_EQ(describe(elems) + " yd" + std::to_string(dayOfYear(elems)), expected) << "@" << seconds[i];
        EXPECT_TRUE(elems.isValid()) << "@" << seconds[i];
        EXPECT_EQ(elems.toJulianSecond(), seconds[i] + POSIX_EPOCH) << "@" << seconds[i];
    }
}

// Random instants of the Julian era (4713 BC to the reform): python checks
// that each broken-down date exists in the Julian calendar and that its own
// day count, plus the time of day, gives back the instant.
TEST(TimeElems, JulianBreakdownAgreesWithPython)
{
    REQUIRE_PROGRAM("/usr/bin/python3");
    // For each date the script applies the Julian leap rule to the year with 1 BC counted as 0,
    // counts days from January 1, 4713 BC, and subtracts 43200 because second 0 is noon. A date
    // that does not exist prints invalid, which can never match a number.
    const char* script = R"PY(
import sys
CUM = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
for line in sys.stdin:
    y, m, d, hh, mm, ss = map(int, line.split())
    Y = y + 1 if y < 0 else y
    leap = Y % 4 == 0
    length = 29 if m == 2 and leap else [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]
    if y == 0 or not 1 <= d <= length or not (0 <= hh < 24 and 0 <= mm < 60 and 0 <= ss < 60):
        print("invalid")
        continue
    n = Y + 4712
    number = 365 * n + (n + 3) // 4 + CUM[m - 1] + (1 if leap and m > 2 else 0) + d - 1
    print(number * 86400 - 43200 + hh * 3600 + mm * 60 + ss)
)PY";
    const int64_t reform = makeDateTime(1582, 10, 15).toJulianSecond();
    // 43199 and 43200 are the last second of the first day and midnight of the second, and reform
    // - 1 is 1582-10-04 23:59:59.
    std::vector<int64_t> seconds = {0, 43199, 43200, reform - 1};
    std::mt19937_64 random(4713);
    for (int i = 0; i < 4000; ++i)
        seconds.push_back(int64_t(random() % uint64_t(reform)));
    std::ostringstream input;
    for (int64_t s : seconds) {
        TimeElems elems;
        elems.fromJulianSecond(s);
        input << elems.getYear() << " " << elems.getMonth() << " " << elems.getDay() << " " << elems.getHour() << " "
              << elems.getMinute() << " " << elems.getSecond() << "\n";
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(time_oracle::runPython(script, input.str(), lines));
    ASSERT_EQ(lines.size(), seconds.size());
    for (size_t i = 0; i < seconds.size(); ++i) {
        // The script's second count must equal the sample that produced the date.
        EXPECT_EQ(lines[i], std::to_string(seconds[i]));
        TimeElems elems;
        elems.fromJulianSecond(seconds[i]);
        EXPECT_TRUE(elems.isValid()) << describe(elems);
        EXPECT_EQ(elems.toJulianSecond(), seconds[i]) << describe(elems);
    }
}

} // namespace
