/*
 * Converts between a generic PKCS#8 key and its DH_KEY_AGREEMENT form, decoding parameters from
 * the algorithm identifier and the private value from the key bytes. algorithm() rebuilds the
 * identifier from the current parameters; toPkcs8 pairs it with the private key's DER, and toSpki
 * with a public key made from the private key and the parameters' g and p.
 */
#include "orrin_pkcs8_dh_private_key.h"

namespace orrin {

Pkcs8DhPrivateKey::Pkcs8DhPrivateKey(const Pkcs8PrivateKey& pkcs8)
{
    fromPkcs8(pkcs8);
}

void Pkcs8DhPrivateKey::fromPkcs8(const Pkcs8PrivateKey& pkcs8)
{
    const AlgId& algorithm = pkcs8.getPrivateKeyAlgorithm();
    if (algorithm.getAlg() != AlgId::DH_KEY_AGREEMENT)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'dhKeyAgreement'.");
    params.fromBer(algorithm.getParams());
    privateKey.fromBer(pkcs8.getPrivateKey());
}

AlgId Pkcs8DhPrivateKey::algorithm() const
{
    return AlgId(AlgId::DH_KEY_AGREEMENT, params.toDer());
}

Pkcs8PrivateKey Pkcs8DhPrivateKey::toPkcs8() const
{
    return Pkcs8PrivateKey(algorithm(), privateKey.toDer());
}

SubjectPublicKeyInfo Pkcs8DhPrivateKey::toSpki() const
{
    return SubjectPublicKeyInfo(algorithm(), privateKey.makePublicKey(params.getG(), params.getP()).toDer());
}

} // namespace orrin
