/*
 * Encodes and decodes ValidationParms, a SEQUENCE of a BIT STRING seed followed by an INTEGER
 * pgenCounter. The DH domain parameters call fromBer with the parser at this nested SEQUENCE and
 * append toDer's output as their last field.
 */
#include "orrin_alg_id_params_dh_validation.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsDhValidation::~AlgIdParamsDhValidation() = default;

void AlgIdParamsDhValidation::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid ValidationParms.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        seed = parser.readBitString(TAG_BIT_STRING);
        pgenCounter = parser.readInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes AlgIdParamsDhValidation::toDer() const
{
    DerEncoder encoder;
    encoder.addBitString(seed, TAG_BIT_STRING);
    encoder.addInteger(pgenCounter, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
