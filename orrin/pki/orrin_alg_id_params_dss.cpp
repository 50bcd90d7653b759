/*
 * Encodes and decodes DSS parameters as a SEQUENCE of the INTEGERs p, q and g in that order. A
 * missing, mistagged or extra field fails the decode under the single message given to
 * decodeGuarded.
 */
#include "orrin_alg_id_params_dss.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsDss::~AlgIdParamsDss() = default;

void AlgIdParamsDss::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid DSS-params.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        p = parser.readInteger(TAG_INTEGER);
        q = parser.readInteger(TAG_INTEGER);
        g = parser.readInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes AlgIdParamsDss::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(p, TAG_INTEGER);
    encoder.addInteger(q, TAG_INTEGER);
    encoder.addInteger(g, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
