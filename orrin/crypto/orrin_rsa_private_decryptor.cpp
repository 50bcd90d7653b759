/*
 * Decrypts whole RSA blocks with a PKCS#1 private key, using PKCS#1 v1.5 padding unless set
 * otherwise.
 */
#include "orrin_rsa_private_decryptor.h"

namespace orrin {

RsaPrivateDecryptor::RsaPrivateDecryptor() : padding(RsaUtil::PKCS1_V15) {}

RsaPrivateDecryptor::~RsaPrivateDecryptor() = default;

Bytes RsaPrivateDecryptor::process(const cbytes& input)
{
    return RsaUtil::decryptByPrivateKey(input, key, padding);
}

void RsaPrivateDecryptor::setPadding(RsaUtil::PADDING newPadding)
{
    padding = newPadding;
}

void RsaPrivateDecryptor::setKey(const Pkcs1RsaPrivateKey& newKey)
{
    key = newKey;
    // Input is limited to the modulus length in bytes, which is one block.
    setMaxInputLength(key.getModulus().getByteLength(false));
}

} // namespace orrin
