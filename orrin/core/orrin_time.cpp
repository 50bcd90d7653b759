/*
 * Time holds an instant as a Julian second in 0..MAX_JULIAN_SECOND plus a picosecond fraction. The
 * setters and arithmetic range-check before they write, so a raised error leaves the value as it
 * was. Calendar work goes through TimeElems: fromTimeElems and moveDate turn fields into seconds,
 * while toTimeElems and format shift the seconds by a zone offset before splitting them into
 * fields. Parsing runs TimeFormat::parse for each pattern in turn, fills the fields the text left
 * out, and stores the first valid result; decode and decodem raise where decodemCalmly returns
 * null.
 */
#include "orrin_time.h"

#include "orrin_system.h"
#include "orrin_time_format.h"
#include "orrin_time_util.h"

namespace orrin {

namespace {

constexpr uint32_t BELOW_RANGE = ErrorCode::BELOW_LIMIT;
constexpr uint32_t ABOVE_RANGE = ErrorCode::ABOVE_LIMIT;
// Message for arithmetic that leaves the Julian second range; YEAR_OVERFLOW is used where a
// calendar move does.
constexpr const char* JULIAN_SECOND_OVERFLOW = "Exceeded the expression capability of 'julian second'.";
constexpr const char* YEAR_OVERFLOW = "Exceeded the expression capability.";

// Fills the date and time fields the text left out: those coarser than the
// finest field given take the current UTC value, finer ones their lowest.
// The clock is read only when a field needs it.
void fillMissingFields(TimeElems& elems, TimeElems& now, bool& haveNow)
{
    static const uint32_t FIELDS[6] = {TimeElems::YEAR, TimeElems::MONTH,  TimeElems::DAY,
                                       TimeElems::HOUR, TimeElems::MINUTE, TimeElems::SECOND};
    // finest is the index of the last field present; with none present it stays 0, so only the
    // year comes from the clock and the rest take their lowest values.
    int finest = 0;
    for (int i = 0; i < 6; ++i) {
        if (elems.has(FIELDS[i]))
            finest = i;
    }
    for (int i = 0; i < 6; ++i) {
        if (elems.has(FIELDS[i]))
            continue;
        // Example: with only hour and minute given, finest is 4, so year, month and day come from
        // the clock and the second becomes 0. One clock read is shared through haveNow by every
        // pattern of a parse.
        if (i <= finest && !haveNow) {
            int64_t second = TimeUtil::getCurrentJulianSecond();
            if (second < 0)
                ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed to get current time.");
            now.fromJulianSecond(second);
            haveNow = true;
        }
        switch (i) {
        case 0: elems.setYear(now.getYear()); break;
        case 1: elems.setMonth(i < finest ? now.getMonth() : 1); break;
        case 2: elems.setDay(i < finest ? now.getDay() : 1); break;
        case 3: elems.setHour(i < finest ? now.getHour() : 0); break;
        case 4: elems.setMinute(i < finest ? now.getMinute() : 0); break;
        // A missing second always lies beyond finest, so it is never taken from the clock.
        default: elems.setSecond(0); break;
        }
    }
}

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

// Keeps 0 <= julianSecond <= MAX_JULIAN_SECOND; an out-of-range value raises with the given
// message and leaves the field untouched.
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
    // The fraction is cleared only after the range check, so a raise changes neither field.
    storeJulianSecond(sum, nullptr);
    fraction = 0;
    return *this;
}

Time& Time::fromTimeElems(const TimeElems& elems)
{
    if (!elems.isValid())
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid date.");
    // toJulianSecond subtracts the zone, so the stored second is UTC; the fraction reads 0 when
    // the elements have none.
    storeJulianSecond(elems.toJulianSecond(), nullptr);
    fraction = elems.getFraction();
    return *this;
}

Time& Time::fromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    // No zone is set, so the date and time are taken as UTC.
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
    // A clock value outside the storable range is reported as a failed system call, not as a range
    // error.
    if (!TimeUtil::getCurrentTime(&second, &picoseconds) || second < 0 || second > MAX_JULIAN_SECOND)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed to get current time.");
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
    // The unsigned casts turn a negative count into a huge value, so one comparison rejects both
    // negatives and values above MAX_FRACTION.
    if (uint64_t(picoseconds) > uint64_t(MAX_FRACTION))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    fraction = picoseconds;
    return *this;
}

int64_t Time::getFractionSecond() const { return fraction; }

int64_t Time::getJulianSecond() const { return julianSecond; }

int64_t Time::getSerialSecond(int64_t offset) const
{
    int64_t serial;
    // The sign of offset tells which way an overflowing difference went; a difference that fits
    // must still lie in the Julian second range.
    if (__builtin_sub_overflow(julianSecond, offset, &serial))
        ORRIN_RAISE(offset > 0 ? BELOW_RANGE : ABOVE_RANGE, nullptr);
    if (serial < 0)
        ORRIN_RAISE(BELOW_RANGE, NO_MESSAGE);
    if (serial > MAX_JULIAN_SECOND)
        ORRIN_RAISE(ABOVE_RANGE, NO_MESSAGE);
    return serial;
}

int64_t Time::getPosixTime() const { return getSerialSecond(POSIX_EPOCH); }

TimeElems Time::toTimeElems(int32_t zone) const
{
    TimeElems elems;
    // Adding the zone first yields local wall-clock fields; the zone is recorded so formatters can
    // print it.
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
    // A day is exactly 86400 seconds here, so the time of day stays unchanged.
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
    // Example: n = -1 gives years 0 and months -1, adjusted to years -1 and months 11; from March,
    // 3 + 11 = 14 then carries to February with years back to 0.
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
    // months is 0..11, so one carry suffices: month 11 plus 3 is 14, which becomes month 2 of the
    // next year.
    int64_t month = elems.getMonth() + months;
    if (month > 12) {
        month -= 12;
        years += 1;
    }
    if (__builtin_add_overflow(year, years, &year))
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    // An astronomical year of 0 or less goes back to the numbering without year 0: 0 becomes -1,
    // that is 1 BC.
    if (year <= 0 && __builtin_sub_overflow(year, int64_t(1), &year))
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    if (year < INT32_MIN || year > INT32_MAX)
        ORRIN_RAISE(code, YEAR_OVERFLOW);

    elems.setYear(int32_t(year));
    elems.setMonth(int32_t(month));
    // The day is clamped to the new month's length, so a 31st moved one month into a 30-day month
    // lands on the 30th.
    int32_t lastDay = TimeUtil::getDaysInMonth(elems.getYear(), elems.getMonth());
    if (elems.getDay() > lastDay)
        elems.setDay(lastDay);

    int64_t second = elems.toJulianSecond();
    // The moved date can still leave the storable range even when its year fits in int32_t.
    if (second < 0 || second > MAX_JULIAN_SECOND)
        ORRIN_RAISE(code, YEAR_OVERFLOW);
    julianSecond = second;
    return *this;
}

const char* Time::parsemEx(const char* text, const char* end, const char** patterns, uint32_t count,
                           const TimeElems* defaults, const int* zone)
{
    // Missing patterns or text, or a reversed range, return null without raising; a null end means
    // the text runs to its terminating null.
    if (patterns == nullptr || text == nullptr || (end != nullptr && end < text))
        return nullptr;
    if (end == nullptr)
        end = text + String::strlen(text);
    const uint32_t dateTime =
        TimeElems::YEAR | TimeElems::MONTH | TimeElems::DAY | TimeElems::HOUR | TimeElems::MINUTE | TimeElems::SECOND;
    TimeElems now;
    bool haveNow = false;
    for (uint32_t i = 0; i < count; ++i) {
        TimeElems elems;
        // Each pattern starts from a fresh copy of defaults and zone, so fields set by a failed
        // pattern do not leak into the next.
        if (defaults != nullptr)
            elems = *defaults;
        if (zone != nullptr)
            elems.setZone(*zone);
        const char* after = TimeFormat::parse(cstring(text, uint32_t(end - text)), patterns[i], elems);
        if (after == nullptr)
            continue;
        // With defaults given, missing date or time fields raise instead of being filled from the
        // clock.
        if (!elems.has(dateTime)) {
            if (defaults != nullptr)
                ORRIN_RAISE(ErrorCode::NOT_FOUND, "Insufficient date/time parameters.");
            fillMissingFields(elems, now, haveNow);
        }
        // An invalid date, such as a day beyond its month, moves on to the next pattern rather
        // than raising.
        if (!elems.isValid())
            continue;
        fromTimeElems(elems);
        return after;
    }
    return nullptr;
}

const char* Time::decodemCalmly(const cstring& text, const char** patterns, uint32_t count)
{
    if (patterns == nullptr || text.data == nullptr)
        return nullptr;
    // Null defaults and zone, so missing fields are filled from the clock.
    return parsemEx(text.data, text.data + text.length, patterns, count, nullptr, nullptr);
}

Time& Time::decodem(const cstring& text, const char** patterns, uint32_t count)
{
    if (patterns == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (decodemCalmly(text, patterns, count) == nullptr)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid date: '%a'.", &text);
    return *this;
}

Time& Time::decode(const cstring& text, const char* pattern)
{
    if (pattern == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return decodem(text, &pattern, 1);
}

String Time::format(const char* pattern, int32_t zone) const
{
    TimeElems elems;
    // The seconds are shifted by the zone so the fields read as local time; the fraction is copied
    // so picosecond tokens can print it.
    elems.fromJulianSecond(julianSecond + zone);
    elems.setFraction(fraction);
    elems.setZone(zone);
    return TimeFormat::format(pattern, elems);
}

String Time::format(const char* pattern) const { return format(pattern, System::getZoneOffset()); }

String Time::encodeGeneralizedTime(int32_t zone) const { return TimeFormat::encodeGeneralizedTime(toTimeElems(zone)); }

String Time::encodeRfc1123Time(int32_t zone) const { return TimeFormat::encodeRfc1123Time(toTimeElems(zone)); }

} // namespace orrin
