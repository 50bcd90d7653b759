/*
 * Reads and writes a validity period through X509Util as a SEQUENCE of two times, notBefore first
 * and notAfter second.
 */
#include "orrin_validity_period.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_x509_util.h"

namespace orrin {

ValidityPeriod::ValidityPeriod() = default;

ValidityPeriod::ValidityPeriod(const ValidityPeriod& other) = default;

ValidityPeriod& ValidityPeriod::operator=(const ValidityPeriod& other) = default;

ValidityPeriod::~ValidityPeriod() = default;

void ValidityPeriod::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid validity period.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        // Each form field goes with its time: it is passed to parseTimeBer here and passed to
        // X509Util::toDer again when encoding, so each field keeps whatever time form it holds.
        notBefore = X509Util::parseTimeBer(parser, notBeforeForm);
        notAfter = X509Util::parseTimeBer(parser, notAfterForm);
        parser.leave(level);
    });
}

Bytes ValidityPeriod::toDer() const
{
    DerEncoder encoder;
    encoder.append(X509Util::toDer(notBefore, notBeforeForm));
    encoder.append(X509Util::toDer(notAfter, notAfterForm));
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
