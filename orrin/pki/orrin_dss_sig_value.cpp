/*
 * Decodes and encodes a DSA signature as a SEQUENCE of two INTEGERs, r then s, with both
 * directions keeping that order; the constructor from bytes decodes at once.
 */
#include "orrin_dss_sig_value.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

DssSigValue::DssSigValue(const cbytes& der)
{
    fromBer(der);
}

DssSigValue::~DssSigValue() = default;

void DssSigValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid Dss-Sig-Value.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        r = parser.readInteger(TAG_INTEGER);
        s = parser.readInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes DssSigValue::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(r, TAG_INTEGER);
    encoder.addInteger(s, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
