/*
 * Checks a DH proof-of-possession signature against the public key given to setKey. update streams
 * the message into SHA-1, and verify either finishes that hash or takes a ready digest.
 */
#include "orrin_dh_pop_verifier.h"

#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DhPopVerifier::DhPopVerifier() = default;

DhPopVerifier::~DhPopVerifier() = default;

void DhPopVerifier::init()
{
    hasher.init();
}

void DhPopVerifier::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    hasher.update(data, length);
}

bool DhPopVerifier::verify(const cbytes& signature)
{
    uint8_t digest[Sha1Hasher::DIGEST_SIZE];
    hasher.finish(digest, sizeof(digest));
    return verify(cbytes(digest, sizeof(digest)), signature);
}

bool DhPopVerifier::verify(const cbytes& digest, const cbytes& signature)
{
    // A digest of the wrong length counts as a failed check here rather than an error. DhUtil
    // would raise for it.
    if (digest.length != DhUtil::DIGEST_LENGTH)
        return false;
    const AlgIdParamsDhDomain& params = key.getParams();
    // DhUtil uses the randomizer to test p and q for primality before checking the signature.
    return DhUtil::verifySignatureForPop(digest, signature, params.getP(), params.getQ(), params.getG(),
                                         key.getPublicKey().getY(), *DsaUtil::secureRandomizer());
}

void DhPopVerifier::setKey(const Dh2SubjectPublicKeyInfo& value)
{
    key = value;
}

} // namespace orrin
