/*
 * Checks RSA signatures against a public key. The digest either comes from data hashed through
 * init() and update() or is supplied ready-made. matches() rebuilds the expected DigestInfo from
 * that digest and the hasher's algorithm and passes it to RsaUtil::verify.
 */
#include "orrin_rsa_verifier.h"

#include "orrin_alg_id_util.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_rsa_util.h"
#include "orrin_system.h"

namespace orrin {

RsaVerifier::RsaVerifier() = default;

RsaVerifier::~RsaVerifier() = default;

void RsaVerifier::init()
{
    hasher.init();
}

void RsaVerifier::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    hasher.update(data, length);
}

bool RsaVerifier::verify(const cbytes& signature)
{
    const Bytes digest = hasher.Hasher::finish();
    return matches(digest, signature);
}

bool RsaVerifier::verify(const cbytes& digest, const cbytes& signature)
{
    // A digest of the wrong length for the chosen algorithm counts as a failed verification, not
    // an error.
    if (digest.length != hasher.size()) {
        return false;
    }
    return matches(digest, signature);
}

void RsaVerifier::setAlgorithm(AlgId::ALG alg)
{
    if (AlgIdUtil::getAppliedEncryptionAlgorithmCalmly(alg) != AlgId::RSA) {
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: %d.", static_cast<int>(alg));
    }
    // The hasher holds the digest algorithm, which matches() later reads back.
    hasher.setAlgorithm(AlgIdUtil::getAppliedDigestAlgorithm(alg));
}

void RsaVerifier::setKey(const Pkcs1RsaPublicKey& key)
{
    modulus = key.getModulus();
    exponent = key.getPublicExponent();
}

bool RsaVerifier::matches(const cbytes& digest, const cbytes& signature) const
{
    Pkcs7DigestInfo info;
    info.setDigestAlgorithm(AlgId(hasher.getAlgorithm()));
    info.setDigest(Bytes(digest));
    return RsaUtil::verify(info, signature, exponent, modulus);
}

} // namespace orrin
