/*
 * Decodes and encodes a DSA public value as one bare INTEGER, y, with no enclosing SEQUENCE.
 */
#include "orrin_dsa_public_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

DsaPublicKey::DsaPublicKey(const cbytes& der)
{
    fromBer(der);
}

DsaPublicKey::~DsaPublicKey() = default;

void DsaPublicKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid DSA public key.", [&] { y = parser.readInteger(TAG_INTEGER); });
}

Bytes DsaPublicKey::toDer() const
{
    DerEncoder encoder;
    return encoder.addInteger(y, TAG_INTEGER).getBytes();
}

} // namespace orrin
