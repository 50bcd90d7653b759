/*
 * Signs a DSA digest computed elsewhere. update collects the digest bytes, and finish checks they
 * are exactly DsaUtil::DIGEST_LENGTH long before signing them with the key's parameters and
 * private value x. setKey must precede finish, and init clears the collected bytes so the object
 * can be reused.
 */
#include "orrin_dsa_hashed_signer.h"

#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DsaHashedSigner::DsaHashedSigner() = default;

DsaHashedSigner::~DsaHashedSigner() = default;

void DsaHashedSigner::init()
{
    digest.clear();
}

void DsaHashedSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    digest.append(data, length);
}

Bytes DsaHashedSigner::finish()
{
    if (digest.length() != DsaUtil::DIGEST_LENGTH)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Bad digest length: %u.", digest.length());
    const AlgIdParamsDss& params = key.getParams();
    return DsaUtil::createSignature(digest, params.getP(), params.getQ(), params.getG(), key.getPrivateKey().getX(),
                                    *DsaUtil::secureRandomizer());
}

void DsaHashedSigner::setKey(const Pkcs8DsaPrivateKey& value)
{
    key = value;
}

} // namespace orrin
