/*
 * Decodes and encodes an RSA public key as a SEQUENCE of the modulus and then the public exponent,
 * both INTEGERs; the constructor from bytes decodes at once.
 */
#include "orrin_pkcs1_rsa_public_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

Pkcs1RsaPublicKey::Pkcs1RsaPublicKey(const cbytes& der)
{
    fromBer(der);
}

Pkcs1RsaPublicKey::~Pkcs1RsaPublicKey() = default;

void Pkcs1RsaPublicKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid PKCS#1 public key.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        modulus = parser.readInteger(TAG_INTEGER);
        publicExponent = parser.readInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes Pkcs1RsaPublicKey::toDer() const
{
    DerEncoder encoder;
    // Same order as fromBer, so an encoding read back yields the same fields.
    encoder.addInteger(modulus, TAG_INTEGER);
    encoder.addInteger(publicExponent, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
