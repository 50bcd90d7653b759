/*
 * Checks TimeUtil's calendar arithmetic against fixed tables and a Python oracle, and its clock
 * reading against time(). The cases fix the calendar: Julian before 1582-10-15, Gregorian from
 * then on, and no year zero, so year -1 directly precedes year 1. Day numbers are 0 on
 * -4713-01-01. Weekdays run from 0 for Sunday, which is why 2000-01-01 gives 6.
 */
#include "orrin_time_util.h"

#include "orrin_time_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <sstream>

using orrin::TimeUtil;

namespace {

struct DateCase {
    int32_t year;
    int32_t month;
    int32_t day;
};

TEST(TimeUtil, LeapYearsFollowTheCalendarOfTheirEra)
{
    struct Case {
        int32_t year;
        bool leap;
    };
    // Julian rule before the reform: 1500 and 1300 are leap though divisible by 100. Negative
    // years skip zero, so -1, -5 and -4713 are leap and -4 is not; year 0 itself is not leap.
    const Case cases[] = {
        {2000, true},  {1900, false}, {2100, false}, {2024, true},  {2023, false}, {1600, true},
        {1700, false}, {1582, false}, {1584, true},  {1500, true},  {1300, true},  {1000, true},
        {4, true},     {1, false},    {-1, true},    {-5, true},    {-2, false},   {-3, false},
        {-4, false},   {-4713, true}, {0, false},    {2099999996, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::isLeapYear(c.year), c.leap) << c.year;
}

TEST(TimeUtil, DaysInMonth)
{
    struct Case {
        int32_t year;
        int32_t month;
        int32_t days;
    };
    const Case cases[] = {
        {2000, 2, 29}, {1900, 2, 28}, {2023, 13, 0}, {2023, 0, 0}, {2023, -1, 0}, {2023, 1, 31},
        {2023, 4, 30}, {2023, 12, 31}, {1500, 2, 29}, {-1, 2, 29}, {-2, 2, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::getDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    // MDAYS holds non-leap lengths with January at index 0, so the leap February comes only from
    // getDaysInMonth.
    const int32_t expected[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(TimeUtil::MDAYS[i], expected[i]);
}

TEST(TimeUtil, LeapDayNeedsFebruary29OfALeapYear)
{
    EXPECT_TRUE(TimeUtil::isLeapDay(2024, 2, 29));
    EXPECT_TRUE(TimeUtil::isLeapDay(1500, 2, 29));
    EXPECT_FALSE(TimeUtil::isLeapDay(2023, 2, 29));
    EXPECT_FALSE(TimeUtil::isLeapDay(2024, 2, 28));
    EXPECT_FALSE(TimeUtil::isLeapDay(2024, 3, 29));
}

TEST(TimeUtil, KnownWeekdays)
{
    struct Case {
        DateCase date;
        int32_t weekday;
    };
    // 1582-10-04 (4) and 1582-10-15 (5) are consecutive days across the reform, so the weekday
    // does not jump.
    const Case cases[] = {
        {{2000, 1, 1}, 6},   {{1970, 1, 1}, 4},  {{1954, 6, 30}, 3}, {{1582, 10, 4}, 4},
        {{1582, 10, 15}, 5}, {{2024, 2, 29}, 4}, {{-4713, 1, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::getDayOfWeek(c.date.year, c.date.month, c.date.day), c.weekday)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(TimeUtil, KnownJulianDayNumbers)
{
    struct Case {
        DateCase date;
        int64_t number;
    };
    // Across the reform the day numbers differ by one (2299160, 2299161), while ten dates vanish.
    const Case cases[] = {
        {{-4713, 1, 1}, 0},         {{2000, 1, 1}, 2451545},   {{1970, 1, 1}, 2440588},
        {{1582, 10, 4}, 2299160},   {{1582, 10, 15}, 2299161}, {{333, 1, 27}, 1842713},
        {{-1001, 2, 29}, 1355867},  {{-1001, 7, 12}, 1356001}, {{-124, 12, 31}, 1676497},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtil::getJulianDayNumber(c.date.year, c.date.month, c.date.day), c.number)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

// Day numbers, weekdays and leap years of random dates from 4713 BC to AD
// 9999, judged by python: its own proleptic Gregorian calendar from the
// reform on, a Julian day count written independently before it, and its
// Gregorian weekday of the same day number for the Julian dates.
TEST(TimeUtil, DatesAgreeWithPython)
{
    REQUIRE_PROGRAM("/usr/bin/python3");
    // Reads "year month day" lines and prints "number weekday leap". From the reform on, it takes
    // toordinal() plus 1721425. Before that, negative years move up by one, so -1 becomes a year
    // divisible by 4, and it counts 365n + (n+3)//4 days. weekday() has Monday at 0, so adding 1
    // modulo 7 puts Sunday at 0; below the ordinal range, (number + 1) % 7 turns 0 into 1.
    const char* script = R"PY(
import sys, datetime, calendar
CUM = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
def julian_month_days(Y, M):
    if M == 2:
        return 29 if Y % 4 == 0 else 28
    return [31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][M - 1]
def julian_day_number(Y, M, D):
    n = Y + 4712
    return 365 * n + (n + 3) // 4 + CUM[M - 1] + (1 if Y % 4 == 0 and M > 2 else 0) + D - 1
for line in sys.stdin:
    y, m, d = map(int, line.split())
    if (y, m, d) >= (1582, 10, 15):
        day = datetime.date(y, m, d)
        number = day.toordinal() + 1721425
        leap = calendar.isleap(y)
    else:
        Y = y + 1 if y < 0 else y
        if y == 0 or not 1 <= d <= julian_month_days(Y, m):
            print("invalid")
            continue
        number = julian_day_number(Y, m, d)
        leap = Y % 4 == 0
    if number >= 1721426:
        weekday = (datetime.date.fromordinal(number - 1721425).weekday() + 1) % 7
    else:
        weekday = (number + 1) % 7
    print(number, weekday, int(leap))
)PY";
    // The fixed seed makes every run draw the same dates, so a failure names a reproducible date.
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int32_t> years(-4713, 9999);
    std::vector<DateCase> dates;
    for (int i = 0; i < 4000; ++i) {
        int32_t year = years(random);
        // Year 0 does not exist here (the script would print "invalid"), so it becomes 1582, next
        // to the reform cases.
        if (year == 0 || (year == 1582 && i % 2 == 0))
            year = 1582;
        int32_t month = int32_t(random() % 12) + 1;
        // Drawing the day within getDaysInMonth keeps every date valid.
        int32_t day = int32_t(random() % TimeUtil::getDaysInMonth(year, month)) + 1;
        // Days 5 to 14 of October 1582 do not exist; skipping them is why lines are checked
        // against dates.size() rather than 4000.
        if (year == 1582 && month == 10 && day > 4 && day < 15)
            continue;
        dates.push_back({year, month, day});
    }
    std::ostringstream input;
    for (const DateCase& d : dates)
        input << d.year << " " << d.month << " " << d.day << "\n";
    std::vector<std::string> lines;
    ASSERT_TRUE(time_oracle::runPython(script, input.str(), lines));
    ASSERT_EQ(lines.size(), dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
        const DateCase& d = dates[i];
        std::ostringstream ours;
        ours << TimeUtil::getJulianDayNumber(d.year, d.month, d.day) << " "
             << TimeUtil::getDayOfWeek(d.year, d.month, d.day) << " " << int(TimeUtil::isLeapYear(d.year));
        EXPECT_EQ(ours.str(), lines[i]) << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST(TimeUtil, CurrentTimeIsTheWallClock)
{
    int64_t second = 0;
    int64_t picoseconds = 0;
    EXPECT_FALSE(TimeUtil::getCurrentTime(nullptr, &picoseconds));
    // Either pointer being null makes the call fail.
    EXPECT_FALSE(TimeUtil::getCurrentTime(&second, nullptr));

    time_t before = time(nullptr);
    ASSERT_TRUE(TimeUtil::getCurrentTime(&second, &picoseconds));
    int64_t julian = TimeUtil::getCurrentJulianSecond();
    time_t after = time(nullptr);
    // Subtracting 210866760000 puts the Julian second on time()'s scale, so it must lie between
    // the time() values taken before and after.
    EXPECT_GE(second - 210866760000, int64_t(before));
    EXPECT_LE(second, julian);
    EXPECT_LE(julian - 210866760000, int64_t(after));
    EXPECT_GE(picoseconds, 0);
    EXPECT_LT(picoseconds, 1000000000000);
    // The fraction is below one second and a whole number of microseconds.
    EXPECT_EQ(picoseconds % 1000000, 0);
}

} // namespace
