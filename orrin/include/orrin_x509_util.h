#ifndef ORRIN_X509_UTIL_H
#define ORRIN_X509_UTIL_H

#include "orrin_asn1_parser.h"
#include "orrin_bytes.h"
#include "orrin_time.h"

#include <cstdint>

namespace orrin {

// Reading and writing the certificate Time CHOICE (UTCTime or
// GeneralizedTime) of certificates and certificate templates.
class X509Util {
public:
    // One UTCTime (a two-digit year below 50 is 20YY, otherwise 19YY) or
    // GeneralizedTime element at the parser's position, as the instant in
    // UTC. The whole text must be one time with its zone: another tag,
    // text left after the zone, a missing zone, bad digits or short data
    // raise ErrorCode::MALFORMED_DATA "Invalid X.509 time.".
    static Time parseTimeBer(Asn1Parser& parser);
    // The same, storing in `form` the tag32 of the element read (23 UTCTime
    // or 24 GeneralizedTime), so that the time can be written back as it
    // was read.
    static Time parseTimeBer(Asn1Parser& parser, uint32_t& form);
    // The same time inside the explicit context tag tag32; anything else
    // inside that element raises the parser's error.
    static Time parseExplicitTimeBer(uint32_t tag32, Asn1Parser& parser);
    // The complete DER element, in the form certificates ask for: a year
    // from 1950 to 2049 as UTCTime YYMMDDHHmmssZ, any other as
    // GeneralizedTime YYYYMMDDHHmmssZ; the fraction is dropped. A year
    // outside 1 to 9999 raises ErrorCode::INVALID_ARGUMENT "Unsupported year
    // for GeneralizedTime: %d.".
    static Bytes toDer(const Time& time);
    // The same in a form given as parseTimeBer stores it: 24
    // (GeneralizedTime) writes a GeneralizedTime whatever the year; any
    // other value, 23 (UTCTime) or 0 for a time that was not read, follows
    // the rule above.
    static Bytes toDer(const Time& time, uint32_t form);

    X509Util() = delete;
};

} // namespace orrin

#endif
