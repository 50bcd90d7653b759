/*
 * Encrypts one RSA block per call with the public exponent and modulus taken from a PKCS#1 public
 * key, using PKCS#1 v1.5 padding by default.
 */
#include "orrin_rsa_public_encryptor.h"

namespace orrin {

RsaPublicEncryptor::RsaPublicEncryptor() : padding(RsaUtil::PKCS1_V15) {}

RsaPublicEncryptor::~RsaPublicEncryptor() = default;

Bytes RsaPublicEncryptor::process(const cbytes& input)
{
    return RsaUtil::encryptByPublicKey(input, exponent, modulus, padding);
}

void RsaPublicEncryptor::setPadding(RsaUtil::PADDING newPadding)
{
    padding = newPadding;
}

void RsaPublicEncryptor::setKey(const Pkcs1RsaPublicKey& key)
{
    modulus = key.getModulus();
    exponent = key.getPublicExponent();
    // At most one modulus length of input is accepted per call.
    setMaxInputLength(modulus.getByteLength(false));
}

} // namespace orrin
