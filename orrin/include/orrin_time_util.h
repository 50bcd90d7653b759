#ifndef ORRIN_TIME_UTIL_H
#define ORRIN_TIME_UTIL_H

#include <cstdint>

namespace orrin {

// Calendar arithmetic shared by Time and TimeElems. Years are numbered
// without a year 0 (..., -2, -1, 1, 2, ...); dates before 1582-10-15 are in
// the Julian calendar and dates from then on in the Gregorian calendar, the
// same calendar the julian-second conversions use, so that every date these
// functions call valid is one an instant can have.
class TimeUtil {
public:
    // Days of the months of a common year, January first.
    static const int32_t MDAYS[12];

    // Julian Day Number of the date (the Julian Day at its noon, so 4713 BC
    // January 1 is 0), by Meeus' formula in exact integer arithmetic; the
    // calendar is chosen by comparing the fields with 1582-10-15. Any int32
    // fields give a result without overflow, but only a valid date gives a
    // meaningful one.
    static int64_t getJulianDayNumber(int32_t year, int32_t month, int32_t day);

    // 0 Sunday .. 6 Saturday. Derived from the day number of the date, so it
    // is right on both sides of the calendar reform (1582-10-04 is a Thursday
    // and 1582-10-15 the Friday after it).
    static int32_t getDayOfWeek(int32_t year, int32_t month, int32_t day);

    // Julian rule (every fourth year, 1 BC included) up to 1581, Gregorian
    // rule from 1582 on. Year 0 does not exist and is not a leap year.
    static bool isLeapYear(int32_t year);

    // Length of the month: 0 for a month outside 1..12, 29 for February of a
    // leap year, MDAYS otherwise.
    static int32_t getDaysInMonth(int32_t year, int32_t month);

    // February 29 of a leap year.
    static bool isLeapDay(int32_t year, int32_t month, int32_t day);

    // Reads the wall clock (an instant, not a duration): false for a null
    // argument or a failing clock, else the julian second and the fraction in
    // picoseconds (microsecond resolution).
    static bool getCurrentTime(int64_t* julianSecond, int64_t* picoseconds);

    // The current julian second, -1 when the clock cannot be read.
    static int64_t getCurrentJulianSecond();
};

} // namespace orrin

#endif
