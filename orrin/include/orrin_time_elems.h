#ifndef ORRIN_TIME_ELEMS_H
#define ORRIN_TIME_ELEMS_H

#include <cstdint>

namespace orrin {

// The broken-down form of an instant: calendar date, time of day, fraction
// of a second and zone offset, each with a presence bit so that parsers can
// tell what the text gave. The fields describe local time at the zone
// offset (UTC = local - zone). Years have no year 0; the calendar is Julian
// before 1582-10-15 and Gregorian from then on (see TimeUtil).
//
// Setters store the value and set its bit; getters return the stored value
// when the bit is set and the default otherwise (year, month and day 1, the
// rest 0, the weekday computed from the date). Nothing is validated until
// isValid is asked.
class TimeElems {
public:
    // Presence bits of the flag word.
    enum FLAG : uint32_t {
        YEAR = 0x001,
        MONTH = 0x002,
        DAY = 0x004,
        WEEKDAY = 0x008,
        HOUR = 0x010,
        MINUTE = 0x020,
        SECOND = 0x040,
        FRACTION = 0x080,
        ZONE = 0x100,
        ALL = 0x1FF,
    };

    // All fields and flags zero.
    TimeElems();
    TimeElems(const TimeElems& other);
    TimeElems& operator=(const TimeElems& other);
    ~TimeElems();

    uint32_t getFlags() const;
    // True when every bit of the mask is present.
    bool has(uint32_t mask) const;
    // Marks every field absent; the stored values are kept but unused.
    void clear();
    // Gives every absent field its default (the weekday computed from the
    // completed date) and marks all fields present.
    void complete();

    void setYear(int32_t year);
    int32_t getYear() const;
    void setMonth(int32_t month);
    int32_t getMonth() const;
    void setDay(int32_t day);
    int32_t getDay() const;
    // 0 Sunday .. 6 Saturday. Without the weekday bit the getter computes it
    // from the year, month and day getters, or from January 1 of the year
    // getter when no month is present.
    void setWeekday(int32_t weekday);
    int32_t getWeekday() const;
    void setHour(int32_t hour);
    int32_t getHour() const;
    void setMinute(int32_t minute);
    int32_t getMinute() const;
    void setSecond(int32_t second);
    int32_t getSecond() const;
    // Fraction of the second in picoseconds.
    void setFraction(int64_t picoseconds);
    int64_t getFraction() const;
    // Offset of local time in seconds east of UTC.
    void setZone(int32_t seconds);
    int32_t getZone() const;

    // True when year, month and day are present and form a date of the
    // calendar (year not 0, month 1..12, day within the month, not one of the
    // ten days 1582-10-05..14 that the reform skipped), and every other
    // present field is in range: zone -86399..86399, hour 0..23, minute
    // 0..59, second 0..60 (a leap second is accepted), fraction
    // 0..999999999999 and weekday equal to the weekday of the date.
    bool isValid() const;
    // Year, month and day present and the date is February 29 of a leap year.
    bool isLeapDay() const;

    // The julian second of the completed elements, converted to UTC by
    // subtracting the zone; the fraction is not part of it. Meaningful for
    // valid elements; any fields give a result without overflow.
    int64_t toJulianSecond() const;
    // Replaces the elements with the UTC date and time of the julian second
    // (the fraction and the zone 0, all fields present) and returns them.
    // Seconds slightly outside the range of Time (as a zone shift gives) are
    // converted as well.
    TimeElems& fromJulianSecond(int64_t julianSecond);

private:
    uint32_t flags;
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t weekday;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int64_t fraction;
    int32_t zone;
};

} // namespace orrin

#endif
