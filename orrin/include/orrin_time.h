#ifndef ORRIN_TIME_H
#define ORRIN_TIME_H

#include "orrin_cstring.h"
#include "orrin_string.h"
#include "orrin_time_elems.h"

#include <cstdint>

namespace orrin {

// The library's instant, always in UTC: whole seconds since Julian Day 0
// (noon of 4713 BC January 1, Julian calendar) plus a fraction of the second
// in picoseconds. Every operation that changes the instant checks the new
// value against the range before storing it, so a Time never holds a second
// outside 0..MAX_JULIAN_SECOND nor a fraction outside 0..MAX_FRACTION;
// a failed operation leaves the time unchanged.
//
// Errors: ErrorCode::BELOW_LIMIT for a result below the range, ErrorCode::ABOVE_LIMIT above it (the add
// operations with a message naming the quantity), ErrorCode::INVALID_ARGUMENT "Invalid date."
// for invalid elements, ErrorCode::ARGUMENT_REQUIRED for a bad fraction, ErrorCode::SYSCALL_FAILED "Failed to get
// current time." when the clock cannot be read.
class Time {
public:
    // 2099999999-12-31 23:59:59 UTC.
    static constexpr int64_t MAX_JULIAN_SECOND = 66269747899540799;
    static constexpr int64_t MAX_FRACTION = 999999999999;
    // Julian second of 1970-01-01 00:00:00 UTC (Julian Day 2440587.5).
    static constexpr int64_t POSIX_EPOCH = 210866760000;

    // Julian second 0, fraction 0.
    Time();
    Time(const Time& other);
    Time& operator=(const Time& other);
    // fromSerialSecond(serial, offset).
    Time(int64_t serial, int64_t offset);
    // fromTimeElems(elems).
    explicit Time(const TimeElems& elems);

    // The instant serial + offset seconds, fraction 0 (a serial second counts
    // from an epoch that lies offset julian seconds after Julian Day 0).
    // Raises ErrorCode::BELOW_LIMIT when the sum is negative or overflows downwards, ErrorCode::ABOVE_LIMIT
    // when it exceeds the range or overflows upwards.
    Time& fromSerialSecond(int64_t serial, int64_t offset);
    // The instant the elements describe, with their fraction. Raises ErrorCode::INVALID_ARGUMENT
    // "Invalid date." for invalid elements, ErrorCode::BELOW_LIMIT / ErrorCode::ABOVE_LIMIT for an instant
    // below / above the range.
    Time& fromTimeElems(const TimeElems& elems);
    // The UTC instant of the six fields, fraction 0, as fromTimeElems.
    Time& fromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    // The wall-clock time, to the microsecond; raises ErrorCode::SYSCALL_FAILED "Failed to get
    // current time." when the clock fails or lies beyond the range.
    Time& setCurrentTime();
    static Time now();

    // Raises ErrorCode::ARGUMENT_REQUIRED for a value outside 0..MAX_FRACTION.
    Time& setFractionSecond(int64_t picoseconds);
    int64_t getFractionSecond() const;
    int64_t getJulianSecond() const;
    // Julian second - offset; raises ErrorCode::BELOW_LIMIT when negative, ErrorCode::ABOVE_LIMIT when
    // above MAX_JULIAN_SECOND.
    int64_t getSerialSecond(int64_t offset) const;
    // Whole seconds since 1970-01-01 00:00:00 UTC; a time before 1970 raises
    // ErrorCode::BELOW_LIMIT.
    int64_t getPosixTime() const;

    // The local date and time at the zone offset (seconds east of UTC), with
    // the zone set; the fraction of the elements stays 0.
    TimeElems toTimeElems(int32_t zone) const;

    // Moves the time by n seconds. A result outside the range raises
    // "Exceeded the expression capability of 'julian second'." with ErrorCode::ABOVE_LIMIT
    // above and ErrorCode::BELOW_LIMIT below. The fraction does not change.
    Time& addSeconds(int64_t n);
    // Moves the time by n days of 86400 seconds; errors as addSeconds.
    Time& addDays(int64_t n);
    // Moves the UTC date by n calendar months, keeping the time of day; a day
    // beyond the end of the new month becomes its last day, and a date among
    // the ten days the calendar reform skipped (1582-10-05..14) is read in
    // the Julian calendar, landing on 1582-10-15..24. A year or an
    // instant outside the range raises "Exceeded the expression capability."
    // with ErrorCode::ABOVE_LIMIT when n >= 0 and ErrorCode::BELOW_LIMIT when n < 0.
    Time& addMonths(int64_t n);
    // Moves the UTC date by n calendar years, keeping the time of day;
    // February 29 becomes February 28 in a common year. Errors as addMonths.
    Time& addYears(int64_t n);

    // Parses the text (up to its NUL when end is null) with each pattern in
    // turn (TimeFormat letters), starting from a copy of the defaults when
    // given and with the zone when given. Date and time fields the text left
    // out are filled: with defaults given that raises ErrorCode::NOT_FOUND "Insufficient
    // date/time parameters."; otherwise fields coarser than the finest one
    // given take the current UTC value (ErrorCode::SYSCALL_FAILED when the clock fails) and
    // finer ones their lowest value. The first pattern giving valid elements
    // sets the time; returns the position after the parsed text, or null
    // when no pattern did (or for a null pattern list or an end before the
    // text).
    const char* parsemEx(const char* text, const char* end, const char** patterns, uint32_t count,
                         const TimeElems* defaults, const int* zone);
    // parsemEx over the span without defaults or zone; null patterns give
    // null.
    const char* decodemCalmly(const cstring& text, const char** patterns, uint32_t count);
    // As decodemCalmly, but null patterns raise ErrorCode::ARGUMENT_REQUIRED and a text no
    // pattern matches raises ErrorCode::MALFORMED_DATA "Invalid date: '<text>'.".
    Time& decodem(const cstring& text, const char** patterns, uint32_t count);
    // decodem with one pattern; a null pattern raises ErrorCode::ARGUMENT_REQUIRED.
    Time& decode(const cstring& text, const char* pattern);

    // The time as text by the pattern (TimeFormat letters) at the zone
    // offset, fraction included; a null pattern raises ErrorCode::ARGUMENT_REQUIRED.
    String format(const char* pattern, int32_t zone) const;
    // The same at the process's local zone offset.
    String format(const char* pattern) const;
    // GeneralizedTime and RFC 1123 text of the time at the zone offset (the
    // fraction is not written); a year outside 1..9999 raises ErrorCode::INVALID_ARGUMENT.
    String encodeGeneralizedTime(int32_t zone) const;
    String encodeRfc1123Time(int32_t zone) const;

private:
    // Stores the second when it lies in the range, else raises ErrorCode::BELOW_LIMIT below
    // or ErrorCode::ABOVE_LIMIT above it with the message (none when null).
    void storeJulianSecond(int64_t second, const char* message);
    // Moves the UTC date by whole years or months, clamping the day to the
    // length of the new month; the common work of addMonths and addYears.
    Time& moveDate(int64_t years, int64_t months, bool upwards);

    int64_t julianSecond;
    int64_t fraction;
};

} // namespace orrin

#endif
