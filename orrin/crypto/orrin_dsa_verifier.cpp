/*
 * Verifies DSA signatures over a SHA-1 digest. update feeds bytes into the internal hasher, and
 * verify(signature) finishes that digest and checks it against the key's P, Q, G and public value
 * Y. init restarts the digest, and setKey supplies the key that verify reads.
 */
#include "orrin_dsa_verifier.h"

#include "orrin_dsa_util.h"
#include "orrin_system.h"

namespace orrin {

DsaVerifier::DsaVerifier() = default;

DsaVerifier::~DsaVerifier() = default;

void DsaVerifier::init()
{
    hasher.init();
}

void DsaVerifier::update(const uint8_t* data, uint32_t length)
{
    // A null pointer is accepted only for an empty span; a null pointer with a non-zero length
    // raises.
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    hasher.update(data, length);
}

bool DsaVerifier::verify(const cbytes& signature)
{
    uint8_t digest[Sha1Hasher::DIGEST_SIZE];
    hasher.finish(digest, sizeof(digest));
    return verify(cbytes(digest, sizeof(digest)), signature);
}

bool DsaVerifier::verify(const cbytes& digest, const cbytes& signature)
{
    // A digest of the wrong length gives false rather than raising, so a caller-supplied digest of
    // another hash fails the same way as a bad signature.
    if (digest.length != DsaUtil::DIGEST_LENGTH)
        return false;
    const AlgIdParamsDss& params = key.getParams();
    return DsaUtil::verifySignature(digest, signature, params.getP(), params.getQ(), params.getG(),
                                    key.getPublicKey().getY());
}

void DsaVerifier::setKey(const DsaSubjectPublicKeyInfo& value)
{
    key = value;
}

} // namespace orrin
