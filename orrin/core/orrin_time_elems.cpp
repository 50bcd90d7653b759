/*
 * TimeElems holds calendar and clock fields with a bit mask of those set; an unset field reads as
 * 1 for year, month and day and 0 otherwise. Parsers set fields one at a time, isValid checks the
 * set ones against the calendar, and toJulianSecond turns them into a UTC Julian second through
 * TimeUtil's day number. fromJulianSecond inverts this in integer arithmetic and sets every field.
 */
#include "orrin_time_elems.h"

#include "orrin_time_util.h"

namespace orrin {

namespace {

// Rounds toward minus infinity: floorDiv(-1, 86400) is -1 where -1 / 86400 is 0, so floorMod(-1,
// 86400) is 86399.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

constexpr int64_t SECONDS_PER_DAY = 86400;
// Julian Day Number of 1582-10-15, the first Gregorian day.
constexpr int64_t FIRST_GREGORIAN_DAY = 2299161;

} // namespace

TimeElems::TimeElems() : flags(0), year(0), month(0), day(0), weekday(0), hour(0), minute(0), second(0), fraction(0), zone(0)
{
}

TimeElems::TimeElems(const TimeElems& other) = default;

TimeElems& TimeElems::operator=(const TimeElems& other)
{
    if (this != &other) {
        flags = other.flags;
        year = other.year;
        month = other.month;
        day = other.day;
        weekday = other.weekday;
        hour = other.hour;
        minute = other.minute;
        second = other.second;
        fraction = other.fraction;
        zone = other.zone;
    }
    return *this;
}

TimeElems::~TimeElems() {}

uint32_t TimeElems::getFlags() const { return flags; }

bool TimeElems::has(uint32_t mask) const { return (flags & mask) == mask; }

// Only the mask is cleared; stored values stay but the getters hide them behind their defaults.
void TimeElems::clear() { flags = 0; }

void TimeElems::complete()
{
    year = getYear();
    month = getMonth();
    day = getDay();
    // The date bits are set before the weekday is computed; otherwise, with no month set,
    // getWeekday would use January 1 and ignore a given day.
    flags |= YEAR | MONTH | DAY;
    weekday = getWeekday();
    hour = getHour();
    minute = getMinute();
    second = getSecond();
    fraction = getFraction();
    zone = getZone();
    flags = ALL;
}

void TimeElems::setYear(int32_t value)
{
    year = value;
    flags |= YEAR;
}

int32_t TimeElems::getYear() const { return (flags & YEAR) ? year : 1; }

void TimeElems::setMonth(int32_t value)
{
    month = value;
    flags |= MONTH;
}

int32_t TimeElems::getMonth() const { return (flags & MONTH) ? month : 1; }

void TimeElems::setDay(int32_t value)
{
    day = value;
    flags |= DAY;
}

int32_t TimeElems::getDay() const { return (flags & DAY) ? day : 1; }

void TimeElems::setWeekday(int32_t value)
{
    weekday = value;
    flags |= WEEKDAY;
}

int32_t TimeElems::getWeekday() const
{
    if (flags & WEEKDAY)
        return weekday;
    if (flags & MONTH)
        return TimeUtil::getDayOfWeek(getYear(), getMonth(), getDay());
    return TimeUtil::getDayOfWeek(getYear(), 1, 1);
}

void TimeElems::setHour(int32_t value)
{
    hour = value;
    flags |= HOUR;
}

int32_t TimeElems::getHour() const { return (flags & HOUR) ? hour : 0; }

void TimeElems::setMinute(int32_t value)
{
    minute = value;
    flags |= MINUTE;
}

int32_t TimeElems::getMinute() const { return (flags & MINUTE) ? minute : 0; }

void TimeElems::setSecond(int32_t value)
{
    second = value;
    flags |= SECOND;
}

int32_t TimeElems::getSecond() const { return (flags & SECOND) ? second : 0; }

void TimeElems::setFraction(int64_t picoseconds)
{
    fraction = picoseconds;
    flags |= FRACTION;
}

int64_t TimeElems::getFraction() const { return (flags & FRACTION) ? fraction : 0; }

void TimeElems::setZone(int32_t seconds)
{
    zone = seconds;
    flags |= ZONE;
}

int32_t TimeElems::getZone() const { return (flags & ZONE) ? zone : 0; }

bool TimeElems::isValid() const
{
    // The raw fields are read, so year, month and day must be set; year 0 does not exist in this
    // numbering, where 1 BC is -1.
    if (!has(YEAR | MONTH | DAY) || year == 0 || month < 1 || month > 12)
        return false;
    if (day < 1 || day > TimeUtil::getDaysInMonth(year, month))
        return false;
    // The reform went from Thursday 1582-10-04 straight to Friday 1582-10-15.
    if (year == 1582 && month == 10 && day > 4 && day < 15)
        return false;
    if ((flags & ZONE) && (zone < -86399 || zone > 86399))
        return false;
    if ((flags & HOUR) && (hour < 0 || hour > 23))
        return false;
    if ((flags & MINUTE) && (minute < 0 || minute > 59))
        return false;
    // 60 admits a leap second.
    if ((flags & SECOND) && (second < 0 || second > 60))
        return false;
    if ((flags & FRACTION) && (fraction < 0 || fraction > 999999999999))
        return false;
    // A given weekday must agree with the date.
    if ((flags & WEEKDAY) && weekday != TimeUtil::getDayOfWeek(year, month, day))
        return false;
    return true;
}

bool TimeElems::isLeapDay() const { return has(YEAR | MONTH | DAY) && TimeUtil::isLeapDay(year, month, day); }

int64_t TimeElems::toJulianSecond() const
{
    // Absent fields take their defaults, as in a completed copy. Julian
    // second 0 is the noon of Julian Day Number 0, so a date's midnight lies
    // half a day before its day number's noon.
    int64_t dayNumber = TimeUtil::getJulianDayNumber(getYear(), getMonth(), getDay());
    int64_t midnight = dayNumber * SECONDS_PER_DAY - SECONDS_PER_DAY / 2;
    // Subtracting the zone turns local time into UTC: 01:00 at zone +3600 is the UTC midnight of
    // that day.
    return midnight + int64_t(getHour()) * 3600 + int64_t(getMinute()) * 60 + getSecond() - getZone();
}

TimeElems& TimeElems::fromJulianSecond(int64_t julianSecond)
{
    // Day number z of the civil day holding the second: a civil day starts
    // half a day before the noon that julian days count from. Written to
    // avoid adding to the second, so no input can overflow.
    int64_t z = floorDiv(julianSecond, SECONDS_PER_DAY);
    int64_t secondOfNoonDay = floorMod(julianSecond, SECONDS_PER_DAY);
    // Example: second 43200 gives z = 0 and remainder 43200, so z becomes 1 at midnight; second 0
    // stays on day 0 at 12:00.
    if (secondOfNoonDay >= SECONDS_PER_DAY / 2)
        ++z;

    // Meeus' inverse in exact integers: 36524.25, 365.25 and 30.6001 become
    // the rationals 146097/4, 7305/20 and 306001/10000.
    int64_t a = z;
    // Before the first Gregorian day a stays z, so earlier days come out in the Julian calendar.
    if (z >= FIRST_GREGORIAN_DAY) {
        int64_t alpha = floorDiv(4 * z - 7468865, 146097);
        a = z + 1 + alpha - floorDiv(alpha, 4);
    }
    int64_t b = a + 1524;
    int64_t k = floorDiv(20 * b - 2442, 7305);
    int64_t d = floorDiv(1461 * k, 4);
    int64_t e = floorDiv(10000 * (b - d), 306001);

    int64_t dayOfMonth = b - d - floorDiv(306001 * e, 10000);
    int64_t monthOfYear = e - 1;
    int64_t astronomicalYear = k - 4716;
    // Months count from March here, so an e - 1 above 12 is January or February of the next year.
    if (monthOfYear > 12) {
        monthOfYear -= 12;
        ++astronomicalYear;
    }

    int64_t secondOfDay = floorMod(secondOfNoonDay + SECONDS_PER_DAY / 2, SECONDS_PER_DAY);
    year = int32_t(astronomicalYear <= 0 ? astronomicalYear - 1 : astronomicalYear);
    month = int32_t(monthOfYear);
    day = int32_t(dayOfMonth);
    // Day number 0 gives 1, with 0 standing for Sunday as in the weekday name table.
    weekday = int32_t(floorMod(z + 1, 7));
    hour = int32_t(secondOfDay / 3600);
    minute = int32_t(secondOfDay % 3600 / 60);
    second = int32_t(secondOfDay % 60);
    fraction = 0;
    zone = 0;
    // Every field is now set, with zone and fraction 0.
    flags = ALL;
    return *this;
}

} // namespace orrin
