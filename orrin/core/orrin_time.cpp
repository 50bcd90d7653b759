#include "orrin_time.h"

#include "orrin_system.h"
#include "orrin_time_util.h"

namespace orrin {

namespace {

constexpr uint32_t BELOW_RANGE = 0x26009;
constexpr uint32_t ABOVE_RANGE = 0x26008;
constexpr const char* JULIAN_SECOND_OVERFLOW = "Exceeded the expression capability of 'julian second'.";
constexpr const char* YEAR_OVERFLOW = "Exceeded the expression capability.";

} // namespace

Time::Time() : julianSecond(0), fraction(0) {}

Time::Time(const Time& other) = default;

Time& Time::operator=(const Time& other)
{
    if (this != &other) {
        julianSecond = other.julianSecond;
        fraction = other.fraction;
    }
    return *this;
}

Time::Time(int64_t serial, int64_t offset) : julianSecond(0), fraction(0) { fromSerialSecond(serial, offset); }

Time::Time(const TimeElems& elems) : julianSecond(0), fraction(0) { fromTimeElems(elems); }

void Time::storeJulianSecond(int64_t second, const char* message)
{
    if (second < 0)
        ORRIN_RAISE(BELOW_RANGE, message);
    if (second > MAX_JULIAN_SECOND)
        ORRIN_RAISE(ABOVE_RANGE, message);
    julianSecond = second;
}

Time& Time::fromSerialSecond(int64_t serial, int64_t offset)
{
    // An overflowing sum has the sign of both arguments, which tells the side.
    int64_t sum;
    if (__builtin_add_overflow(serial, offset, &sum))
        ORRIN_RAISE(serial < 0 ? BELOW_RANGE : ABOVE_RANGE, nullptr);
    storeJulianSecond(sum, nullptr);
    fraction = 0;
    return *this;
}

Time& Time::fromTimeElems(const TimeElems& elems)
{
    if (!elems.isValid())
        ORRIN_RAISE(0x28013, "Invalid date.");
    storeJulianSecond(elems.toJulianSecond(), nullptr);
    fraction = elems.getFraction();
    return *this;
}

Time& Time::fromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    TimeElems elems;
    elems.setYear(year);
    elems.setMonth(month);
    elems.setDay(day);
    elems.setHour(hour);
    elems.setMinute(minute);
    elems.setSecond(second);
    return fromTimeElems(elems);
}

Time& Time::setCurrentTime()
{
    int64_t second;
    int64_t picoseconds;
    if (!TimeUtil::getCurrentTime(&second, &picoseconds) || second < 0 || second > MAX_JULIAN_SECOND)
        ORRIN_RAISE(0x8C035, "Failed to get current time.");
    julianSecond = second;
    fraction = picoseconds;
    return *this;
}

Time Time::now()
{
    Time time;
    time.setCurrentTime();
    return time;
}

Time& Time::setFractionSecond(int64_t picoseconds)
{
    if (uint64_t(picoseconds) > uint64_t(MAX_FRACTION))
        ORRIN_RAISE(0xAA022, nullptr);
    fraction = picoseconds;
    return *this;
}

int64_t Time::getFractionSecond() const { return fraction; }

int64_t Time::getJulianSecond() const { return julianSecond; }

int64_t Time::getSerialSecond(int64_t offset) const
{
    int64_t serial;
    if (__builtin_sub_overflow(julianSecond, offset, &serial))
        ORRIN_RAISE(offset > 0 ? BELOW_RANGE : ABOVE_RANGE, nullptr);
    if (serial < 0)
        ORRIN_RAISE(BELOW_RANGE, nullptr);
    if (serial > MAX_JULIAN_SECOND)
        ORRIN_RAISE(ABOVE_RANGE, nullptr);
    return serial;
}

int64_t Time::getPosixTime() const { return getSerialSecond(POSIX_EPOCH); }

TimeElems Time::toTimeElems(int32_t zone) const
{
    TimeElems elems;
    elems.fromJulianSecond(julianSecond + zone);
    elems.setZone(zone);
    return elems;
}

Time& Time::addSeconds(int64_t n)
{
    int64_t sum;
    if (__builtin_add_overflow(julianSecond, n, &sum))
        ORRIN_RAISE(n > 0 ? ABOVE_RANGE : BELOW_RANGE, JULIAN_SECOND_OVERFLOW);
    storeJulianSecond(sum, JULIAN_SECOND_OVERFLOW);
    return *this;
}

Time& Time::addDays(int64_t n)
{
    int64_t seconds;
    if (__builtin_mul_overflow(n, int64_t(86400), &seconds))
        ORRIN_RAISE(n > 0 ? ABOVE_RANGE : BELOW_RANGE, JULIAN_SECOND_OVERFLOW);
    return addSeconds(seconds);
}

Time& Time::addMonths(int64_t n)
{
    // The remainder is made non-negative so that the months only ever carry
    // into the year upwards.
    int64_t years = n / 12;
    int64_t months = n % 12;
    if (months < 0) {
        years -= 1;
        months += 12;
    }
    return moveDate(years, months, n >= 0);
}

Time& Time::addYears(int64_t n) { return moveDate(n, 0, n >= 0); }

Time& Time::moveDate(int64_t years, int64_t months, bool upwards)
{
    const uint32_t code = upwards ? ABOVE_RANGE : BELOW_RANGE;
    TimeElems elems;
    elems.fromJulianSecond(julianSecond);

    // Counting in astronomical years (1 BC is 0) makes a move across the
    // missing year 0 come out right: one year before AD 1 is 1 BC.
    int64_t year = elems.getYear() < 0 ? int64_t(elems.getYear()) + 1 : int64_t(elems.getYear());
    int64_t month = elems.getMonth() + months;
    if (month > 12) {
        month -= 12;
        years += 1;
    }
    if (__builtin_add_overflow(year, years, &year))
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    if (year <= 0 && __builtin_sub_overflow(year, int64_t(1), &year))
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    if (year < INT32_MIN || year > INT32_MAX)
        ORRIN_RAISE(code, YEAR_OVERFLOW);

    elems.setYear(int32_t(year));
    elems.setMonth(int32_t(month));
    int32_t lastDay = TimeUtil::getDaysInMonth(elems.getYear(), elems.getMonth());
    if (elems.getDay() > lastDay)
        elems.setDay(lastDay);

    int64_t second = elems.toJulianSecond();
    if (second < 0 || second > MAX_JULIAN_SECOND)
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    julianSecond = second;
    return *this;
}

} // namespace orrin
