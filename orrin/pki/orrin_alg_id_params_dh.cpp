/*
 * Encodes and decodes a DHParameter SEQUENCE of p, g and an optional privateValueLength INTEGER.
 * FLAG_PRIVATE_VALUE_LENGTH in flags marks that the length is present. setPrivateValueLength
 * raises that bit, and toDer writes the length only when the bit is raised.
 */
#include "orrin_alg_id_params_dh.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsDh::~AlgIdParamsDh() = default;

void AlgIdParamsDh::setPrivateValueLength(uint32_t value)
{
    privateValueLength = value;
    flags |= FLAG_PRIVATE_VALUE_LENGTH;
}

void AlgIdParamsDh::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid DHParameter.", [&] {
        // Reset first so that a length from an earlier decode is not carried into a SEQUENCE that
        // omits it.
        flags = 0;
        privateValueLength = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        p = parser.readInteger(TAG_INTEGER);
        g = parser.readInteger(TAG_INTEGER);
        if (parser.nextTagIs(TAG_INTEGER))
            setPrivateValueLength(parser.readIntegerToUint(TAG_INTEGER));
        // Anything else left in the SEQUENCE makes leaving it fail.
        parser.leave(level);
    });
}

Bytes AlgIdParamsDh::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(p, TAG_INTEGER);
    encoder.addInteger(g, TAG_INTEGER);
    if (hasFields(FLAG_PRIVATE_VALUE_LENGTH))
        encoder.addInteger(privateValueLength, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
