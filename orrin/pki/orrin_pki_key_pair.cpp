/*
 * Pairs a SubjectPublicKeyInfo with a private key handle. requirePrivateKey checks the handle
 * inside the initializer list, so no pair is built with a null private key. getPrivateKey still
 * checks it and raises NOT_FOUND.
 */
#include "orrin_pki_key_pair.h"

#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

namespace {

const CipherKeyPtr& requirePrivateKey(const CipherKeyPtr& privateKey)
{
    if (privateKey.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return privateKey;
}

} // namespace

PkiKeyPair::PkiKeyPair(const SubjectPublicKeyInfo& publicKey, const CipherKeyPtr& privateKey)
    : publicKey(publicKey), privateKey(requirePrivateKey(privateKey))
{
}

PkiKeyPair::~PkiKeyPair() = default;

CipherKeyPtr PkiKeyPair::getPrivateKey() const
{
    if (privateKey.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "No private key found.");
    return privateKey;
}

} // namespace orrin
