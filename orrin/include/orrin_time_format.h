#ifndef ORRIN_TIME_FORMAT_H
#define ORRIN_TIME_FORMAT_H

#include "orrin_cstring.h"
#include "orrin_string.h"
#include "orrin_time_elems.h"

#include <cstdint>

namespace orrin {

// Text forms of TimeElems: a formatter and a parser with the library's own
// pattern letters, the RFC 1123 form of protocol headers, and the ASN.1
// GeneralizedTime and UTCTime forms of certificates. Month, weekday and zone
// names come from the fixed English tables below, never from the locale.
//
// Pattern tokens (format and parse): YYYY, YY, MM, DD, HH, hh (format only:
// hour modulo 12), mm, ss; '%' sequences %a (weekday name), %b (month name),
// %Z / %ZZZZ (zone), %d (fraction of a second), %.m %.u %.n %.p (fraction in
// milli-, micro-, nano-, picoseconds), %% and, when parsing, the numbers %Y
// %M %D %H %m %s, '?' (any character), '#' (spaces and tabs) and '*' (any
// run of text). Every other character stands for itself.
//
// The parsers read only within the text they are given and raise nothing:
// a mismatch gives null, and the fields stored before it stay in the
// elements. Cross-field checks are TimeElems::isValid's work.
class TimeFormat {
public:
    struct Name {
        const char* name;
        uint32_t length;
        int32_t value;
    };

    // "Jan" 1 .. "Dec" 12.
    static const Name SHORT_MONTH_NAMES[12];
    // "Sun" 0 .. "Sat" 6.
    static const Name SHORT_WDAY_NAMES[7];
    // Zone names with their offsets in seconds east of UTC (GMT, the North
    // American zones, UT, Z and the military letters), then two empty slots
    // that match any text without using it.
    static const Name TZ_NAMES[37];

    // The elements as text by the pattern; a null pattern raises ErrorCode::ARGUMENT_REQUIRED.
    static String format(const char* pattern, const TimeElems& elems);
    // "Thu, 01 Jan 1970 00:00:00 GMT". Year, month, day, hour and minute
    // must be present, else ErrorCode::INVALID_ARGUMENT "No enough time parameters."; a year
    // outside 1..9999 raises ErrorCode::INVALID_ARGUMENT "Unsupported year for RFC1123 time: %d.".
    static String encodeRfc1123Time(const TimeElems& elems);
    // "19700101000000Z", with ".digits" of a non-zero fraction before the
    // zone. The six date and time fields must be present (ErrorCode::INVALID_ARGUMENT "No enough
    // time parameters."); a year outside 1..9999 raises ErrorCode::INVALID_ARGUMENT "Unsupported
    // year for GeneralizedTime: %d.".
    static String encodeGeneralizedTime(const TimeElems& elems);

    // Matches the pattern against the text from its start; returns the
    // position after the last character used (text may remain), or null on a
    // mismatch or a null text or pattern. The first form reads up to the
    // text's NUL.
    static const char* parse(const char* text, const char* pattern, TimeElems& out);
    static const char* parse(const cstring& text, const char* pattern, TimeElems& out);

    // UTCTime YYMMDDhhmm[ss] followed by a zone (%Z): a two-digit year below
    // the pivot lies in 2000.., otherwise in 1900... Null for a null text, a
    // pivot above 100 or a malformed value; otherwise the position after the
    // zone.
    static const char* decodeUtcTime(const cstring& text, int pivot, TimeElems& out);
    static const char* decodeUtcTime(const char* begin, const char* end, int pivot, TimeElems& out);
    // GeneralizedTime YYYYMMDDhhmm[ss][.fraction] followed by a zone (%Z).
    static const char* decodeGeneralizedTime(const cstring& text, TimeElems& out);
    static const char* decodeGeneralizedTime(const char* begin, const char* end, TimeElems& out);
};

} // namespace orrin

#endif
