/*
 * Encodes and decodes DomainParameters: a SEQUENCE of p, g and q, then an optional INTEGER j and
 * an optional nested validation SEQUENCE. Bits in flags mark which optional members are present,
 * and the setters raise them. toDer writes each optional member only when its bit is set, keeping
 * the order p, g, q, j, validation.
 */
#include "orrin_alg_id_params_dh_domain.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsDhDomain::~AlgIdParamsDhDomain() = default;

void AlgIdParamsDhDomain::setJ(const BigInt& value)
{
    j = value;
    flags |= FLAG_J;
}

void AlgIdParamsDhDomain::setValidationParms(const AlgIdParamsDhValidation& value)
{
    validationParms = value;
    flags |= FLAG_VALIDATION_PARMS;
}

void AlgIdParamsDhDomain::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid DomainParameters.", [&] {
        // The optional members and their bits are cleared before reading, so a re-decode without
        // them leaves none behind.
        flags = 0;
        j = BigInt();
        validationParms = AlgIdParamsDhValidation();
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        p = parser.readInteger(TAG_INTEGER);
        g = parser.readInteger(TAG_INTEGER);
        q = parser.readInteger(TAG_INTEGER);
        if (parser.nextTagIs(TAG_INTEGER))
            setJ(parser.readInteger(TAG_INTEGER));
        // The two optional members are told apart by tag alone, so a SEQUENCE here is taken as
        // validation data even when j was absent.
        if (parser.nextTagIs(TAG_SEQUENCE)) {
            validationParms.fromBer(parser);
            flags |= FLAG_VALIDATION_PARMS;
        }
        parser.leave(level);
    });
}

Bytes AlgIdParamsDhDomain::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(p, TAG_INTEGER);
    encoder.addInteger(g, TAG_INTEGER);
    encoder.addInteger(q, TAG_INTEGER);
    if (hasFields(FLAG_J))
        encoder.addInteger(j, TAG_INTEGER);
    if (hasFields(FLAG_VALIDATION_PARMS))
        encoder.append(validationParms.toDer());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
