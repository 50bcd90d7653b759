/*
 * Turns a generic PKCS#8 key with algorithm RSA into its PKCS#1 private key after checking the
 * algorithm parameters. toPkcs8 and toSpki both write an identifier built from AlgId::RSA alone,
 * and toSpki takes the public key from toPublicKey.
 */
#include "orrin_pkcs8_rsa_private_key.h"

#include "orrin_alg_id_params_rsa.h"

namespace orrin {

Pkcs8RsaPrivateKey::Pkcs8RsaPrivateKey(const Pkcs8PrivateKey& pkcs8)
{
    fromPkcs8(pkcs8);
}

void Pkcs8RsaPrivateKey::fromPkcs8(const Pkcs8PrivateKey& pkcs8)
{
    const AlgId& algorithm = pkcs8.getPrivateKeyAlgorithm();
    if (algorithm.getAlg() != AlgId::RSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'RSA'.");
    // Constructed only to check the parameters.
    AlgIdParamsRsa checked(algorithm.getParams());
    privateKey.fromBer(pkcs8.getPrivateKey());
}

Pkcs8PrivateKey Pkcs8RsaPrivateKey::toPkcs8() const
{
    return Pkcs8PrivateKey(AlgId(AlgId::RSA), privateKey.toDer());
}

SubjectPublicKeyInfo Pkcs8RsaPrivateKey::toSpki() const
{
    return SubjectPublicKeyInfo(AlgId(AlgId::RSA), privateKey.toPublicKey().toDer());
}

} // namespace orrin
