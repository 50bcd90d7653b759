#include "orrin_time_util.h"

#include <sys/time.h>

namespace orrin {

namespace {

// Floor division and its non-negative remainder: the calendar formulas are
// floors, also for the negative intermediate values of early dates.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// The Gregorian calendar starts on 1582-10-15; every earlier date, and every
// date before Christ, is Julian.
bool isGregorianDate(int32_t year, int32_t month, int32_t day)
{
    if (year != 1582)
        return year > 1582;
    if (month != 10)
        return month > 10;
    return day >= 15;
}

constexpr int64_t POSIX_EPOCH_JULIAN_SECOND = 210866760000;

} // namespace

const int32_t TimeUtil::MDAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int64_t TimeUtil::getJulianDayNumber(int32_t year, int32_t month, int32_t day)
{
    // Astronomical numbering: 1 BC is year 0. January and February count as
    // months 13 and 14 of the year before, so that the leap day ends a year.
    int64_t y = year <= 0 ? int64_t(year) + 1 : int64_t(year);
    int64_t m = month;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    int64_t b = isGregorianDate(year, month, day) ? 2 - floorDiv(y, 100) + floorDiv(y, 400) : 0;
    // floor(365.25 y) + floor(30.6001 (m + 1)) + day + B + 1720994.5 is the
    // Julian Day of the date's midnight; its noon is half a day later.
    return floorDiv(1461 * y, 4) + floorDiv(306001 * (m + 1), 10000) + day + b + 1720995;
}

int32_t TimeUtil::getDayOfWeek(int32_t year, int32_t month, int32_t day)
{
    // Julian Day Number 0 was a Monday.
    return int32_t(floorMod(getJulianDayNumber(year, month, day) + 1, 7));
}

bool TimeUtil::isLeapYear(int32_t year)
{
    if (year == 0)
        return false;
    if (year < 1582) {
        int64_t astronomical = year < 0 ? int64_t(year) + 1 : int64_t(year);
        return floorMod(astronomical, 4) == 0;
    }
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int32_t TimeUtil::getDaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return MDAYS[month - 1];
}

bool TimeUtil::isLeapDay(int32_t year, int32_t month, int32_t day)
{
    return month == 2 && day == 29 && isLeapYear(year);
}

bool TimeUtil::getCurrentTime(int64_t* julianSecond, int64_t* picoseconds)
{
    if (julianSecond == nullptr || picoseconds == nullptr)
        return false;
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return false;
    *julianSecond = int64_t(now.tv_sec) + POSIX_EPOCH_JULIAN_SECOND;
    *picoseconds = int64_t(now.tv_usec) * 1000000;
    return true;
}

int64_t TimeUtil::getCurrentJulianSecond()
{
    int64_t second;
    int64_t picoseconds;
    return getCurrentTime(&second, &picoseconds) ? second : -1;
}

} // namespace orrin
