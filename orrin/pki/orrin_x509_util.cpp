/*
 * Reads and writes certificate times in either UTCTime or GeneralizedTime form. parseTimeBer reads
 * the next element and reports its form through form. Any other tag, or a recoverable read error,
 * raises MALFORMED_DATA with one message. toDer chooses UTCTime for years 1950 to 2049 unless form
 * asks for GeneralizedTime, and otherwise writes GeneralizedTime with the fraction of a second
 * dropped.
 */
#include "orrin_x509_util.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_exception.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Years that a two-digit UTCTime year stands for without ambiguity.
constexpr int32_t FIRST_UTC_YEAR = 1950;
constexpr int32_t LAST_UTC_YEAR = 2049;
const char* const INVALID_TIME = "Invalid X.509 time.";

Time readTime(Asn1Parser& parser, uint32_t& form)
{
    // form is set before the switch, so the caller sees the tag even when it is refused.
    form = parser.readTag32AndLen();
    switch (form) {
    case TAG_UTC_TIME:
        return parser.readUtcTimeValue();
    case TAG_GENERALIZED_TIME:
        return parser.readGeneralizedTimeValue();
    default:
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, INVALID_TIME);
    }
}

} // namespace

Time X509Util::parseTimeBer(Asn1Parser& parser)
{
    uint32_t form = 0;
    return parseTimeBer(parser, form);
}

Time X509Util::parseTimeBer(Asn1Parser& parser, uint32_t& form)
{
    try {
        return readTime(parser, form);
    } catch (const recoverable_application_error_exception&) {
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, INVALID_TIME);
    }
}

Time X509Util::parseExplicitTimeBer(uint32_t tag32, Asn1Parser& parser)
{
    const uint32_t level = parser.enter(tag32);
    const Time time = parseTimeBer(parser);
    parser.leave(level);
    return time;
}

Bytes X509Util::toDer(const Time& time)
{
    return toDer(time, 0);
}

Bytes X509Util::toDer(const Time& time, uint32_t form)
{
    // For example, 2049 gives UTCTime and 2050 gives GeneralizedTime. A form of 0, as passed by
    // the one-argument overload, lets the year decide.
    const int32_t year = time.toTimeElems(0).getYear();
    if (form != TAG_GENERALIZED_TIME && year >= FIRST_UTC_YEAR && year <= LAST_UTC_YEAR)
        return DerEncoder().addUtcTime(time, TAG_UTC_TIME).getBytes();
    Time whole(time);
    whole.setFractionSecond(0);
    return DerEncoder().addGeneralizedTime(whole, TAG_GENERALIZED_TIME).getBytes();
}

} // namespace orrin
