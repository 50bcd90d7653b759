/*
 * Encodes and decodes pkcs12-PbeParams, a SEQUENCE of an OCTET STRING salt and an INTEGER
 * iteration count. The count is read through readIntegerToUint and written back with addInteger.
 * Any failure while decoding is reported under decodeGuarded's single message.
 */
#include "orrin_alg_id_params_pkcs12_pbe.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsPkcs12Pbe::AlgIdParamsPkcs12Pbe(const cbytes& der)
{
    fromBer(der);
}

void AlgIdParamsPkcs12Pbe::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid pkcs12-PbeParams.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        salt = parser.readOctetString(TAG_OCTET_STRING);
        iterations = parser.readIntegerToUint(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes AlgIdParamsPkcs12Pbe::toDer() const
{
    DerEncoder encoder;
    encoder.addOctetString(salt, TAG_OCTET_STRING);
    encoder.addInteger(iterations, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
