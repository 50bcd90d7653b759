/*
 * Converts between a generic PKCS#8 key and its DSA form, decoding parameters from the algorithm
 * identifier and the private value from the key bytes. algorithm() rebuilds the identifier from
 * the current parameters; toPkcs8 pairs it with the private key's DER, and toSpki with a public
 * key made from the private key and the parameters' g and p.
 */
#include "orrin_pkcs8_dsa_private_key.h"

namespace orrin {

Pkcs8DsaPrivateKey::Pkcs8DsaPrivateKey(const Pkcs8PrivateKey& pkcs8)
{
    fromPkcs8(pkcs8);
}

void Pkcs8DsaPrivateKey::fromPkcs8(const Pkcs8PrivateKey& pkcs8)
{
    const AlgId& algorithm = pkcs8.getPrivateKeyAlgorithm();
    if (algorithm.getAlg() != AlgId::DSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'DSA'.");
    params.fromBer(algorithm.getParams());
    privateKey.fromBer(pkcs8.getPrivateKey());
}

AlgId Pkcs8DsaPrivateKey::algorithm() const
{
    return AlgId(AlgId::DSA, params.toDer());
}

Pkcs8PrivateKey Pkcs8DsaPrivateKey::toPkcs8() const
{
    return Pkcs8PrivateKey(algorithm(), privateKey.toDer());
}

SubjectPublicKeyInfo Pkcs8DsaPrivateKey::toSpki() const
{
    return SubjectPublicKeyInfo(algorithm(), privateKey.makePublicKey(params.getG(), params.getP()).toDer());
}

} // namespace orrin
