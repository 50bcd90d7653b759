/*
 * Decodes and encodes a Diffie-Hellman public value as one bare INTEGER, y, with no enclosing
 * SEQUENCE.
 */
#include "orrin_dh_public_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

DhPublicKey::DhPublicKey(const cbytes& der)
{
    fromBer(der);
}

DhPublicKey::~DhPublicKey() = default;

void DhPublicKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid Diffie-Hellman public key.", [&] { y = parser.readInteger(TAG_INTEGER); });
}

Bytes DhPublicKey::toDer() const
{
    DerEncoder encoder;
    return encoder.addInteger(y, TAG_INTEGER).getBytes();
}

} // namespace orrin
