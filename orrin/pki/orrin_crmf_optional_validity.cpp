/*
 * Stores a validity in which notBefore and notAfter are each optional but at least one must be
 * present, with the flags bits recording which are set. The setters assign a time and raise its
 * bit. fromBer clears the bits, then reads a SEQUENCE holding notBefore and then notAfter, each
 * only when its explicit tag comes next, and refuses input that holds neither. toDer refuses an
 * object with neither set, writes the present times in the same order and wraps them in a
 * SEQUENCE.
 */
#include "orrin_crmf_optional_validity.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"
#include "orrin_x509_util.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_NOT_BEFORE = 0xA0000000;
constexpr uint32_t TAG_NOT_AFTER = 0xA0000001;

// Shared by decoding and encoding, which raise it under different error codes.
const char* const NO_END = "NotBefore or notAfter is required.";

// Reads the time inside the explicit tag when it is the next element.
bool readOptionalTime(Asn1Parser& parser, uint32_t tag32, Time& time)
{
    // A different or absent next tag returns false and leaves time as it was, so the caller's bit
    // stays clear.
    if (!parser.nextTagIs(tag32))
        return false;
    time = X509Util::parseExplicitTimeBer(tag32, parser);
    return true;
}

} // namespace

CrmfOptionalValidity::CrmfOptionalValidity() : flags(0) {}

CrmfOptionalValidity::CrmfOptionalValidity(const CrmfOptionalValidity& other) = default;

CrmfOptionalValidity& CrmfOptionalValidity::operator=(const CrmfOptionalValidity& other) = default;

CrmfOptionalValidity::~CrmfOptionalValidity() = default;

void CrmfOptionalValidity::setNotBefore(const Time& time)
{
    notBefore = time;
    flags |= NOT_BEFORE;
}

void CrmfOptionalValidity::setNotAfter(const Time& time)
{
    notAfter = time;
    flags |= NOT_AFTER;
}

void CrmfOptionalValidity::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid CRMF optional validity.", [&] {
        // Cleared first so that a reused object keeps no bits from an earlier decode or setter.
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        if (readOptionalTime(parser, TAG_NOT_BEFORE, notBefore))
            flags |= NOT_BEFORE;
        // Read only after notBefore, so the two must appear in this order to both be taken.
        if (readOptionalTime(parser, TAG_NOT_AFTER, notAfter))
            flags |= NOT_AFTER;
        // Checked inside the SEQUENCE, so an empty SEQUENCE is refused as malformed.
        if (flags == 0)
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, NO_END);
        parser.leave(level);
    });
}

Bytes CrmfOptionalValidity::toDer() const
{
    if (flags == 0)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, NO_END);
    DerEncoder encoder;
    if (hasFields(NOT_BEFORE))
        encoder.addTlv(TAG_NOT_BEFORE, X509Util::toDer(notBefore));
    if (hasFields(NOT_AFTER))
        encoder.addTlv(TAG_NOT_AFTER, X509Util::toDer(notAfter));
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
