#include "orrin_dsa_private_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

DsaPrivateKey::~DsaPrivateKey() = default;

void DsaPrivateKey::setX(const BigInt& value)
{
    // Marked before the copy too, so that what the assignment releases is
    // wiped.
    x.setSecure(true);
    x = value;
    x.setSecure(true);
}

DsaPublicKey DsaPrivateKey::makePublicKey(const BigInt& g, const BigInt& p) const
{
    // Both come from outside input: refused here as bad values rather than
    // left to fail as misuse inside the arithmetic.
    if (p.compare(0) <= 0)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "The prime p is not positive.");
    if (x.compare(0) < 0)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "The private value x is negative.");
    DsaPublicKey publicKey;
    publicKey.setY(g.modExp(x, p));
    return publicKey;
}

DsaPublicKey DsaPrivateKey::makePublicKey(const AlgIdParamsDss& parameters) const
{
    return makePublicKey(parameters.getG(), parameters.getP());
}

void DsaPrivateKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid DSA private key.", [&] { x = parser.readSecureInteger(TAG_INTEGER); });
}

Bytes DsaPrivateKey::toDer() const
{
    DerEncoder encoder;
    encoder.setSecure(true);
    return encoder.addInteger(x, TAG_INTEGER).getBytes();
}

} // namespace orrin
