/*
 * Converts between a generic PKCS#8 key and its DH_PUBLIC_NUMBER form, decoding parameters from
 * the algorithm identifier and the private value from the key bytes. algorithm() rebuilds the
 * identifier from the current parameters; toPkcs8 pairs it with the private key's DER, and toSpki
 * with a public key made from the private key and the parameters' g and p.
 */
#include "orrin_pkcs8_dh2_private_key.h"

namespace orrin {

Pkcs8Dh2PrivateKey::Pkcs8Dh2PrivateKey(const Pkcs8PrivateKey& pkcs8)
{
    fromPkcs8(pkcs8);
}

void Pkcs8Dh2PrivateKey::fromPkcs8(const Pkcs8PrivateKey& pkcs8)
{
    const AlgId& algorithm = pkcs8.getPrivateKeyAlgorithm();
    if (algorithm.getAlg() != AlgId::DH_PUBLIC_NUMBER)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'X.942 dhKeyAgreement'.");
    params.fromBer(algorithm.getParams());
    privateKey.fromBer(pkcs8.getPrivateKey());
}

AlgId Pkcs8Dh2PrivateKey::algorithm() const
{
    return AlgId(AlgId::DH_PUBLIC_NUMBER, params.toDer());
}

Pkcs8PrivateKey Pkcs8Dh2PrivateKey::toPkcs8() const
{
    return Pkcs8PrivateKey(algorithm(), privateKey.toDer());
}

SubjectPublicKeyInfo Pkcs8Dh2PrivateKey::toSpki() const
{
    return SubjectPublicKeyInfo(algorithm(), privateKey.makePublicKey(params.getG(), params.getP()).toDer());
}

} // namespace orrin
