/*
 * Signs a message with an RSA private key. The data is hashed as it arrives, and finish() wraps
 * the digest with its algorithm in a DigestInfo, which RsaUtil::sign pads and exponentiates.
 * setAlgorithm must come before init(), which needs the digest algorithm, and init() must come
 * before update().
 */
#include "orrin_rsa_signer.h"

#include "orrin_alg_id_util.h"
#include "orrin_digest_util.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_rsa_util.h"
#include "orrin_system.h"

namespace orrin {

RsaSigner::RsaSigner() : digestAlgorithm(AlgId::UNKNOWN) {}

RsaSigner::~RsaSigner() = default;

void RsaSigner::init()
{
    if (digestAlgorithm.getAlg() == AlgId::UNKNOWN) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "No signature algorithm found.");
    }
    // The hasher is built and initialised before being stored, so a failure leaves the current
    // hasher in place.
    HasherPtr fresh = DigestUtil::createHasher(digestAlgorithm.getAlg());
    fresh->init();
    hasher = fresh;
}

void RsaSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    hasher->update(data, length);
}

Bytes RsaSigner::finish()
{
    Pkcs7DigestInfo info;
    info.setDigest(hasher->finish());
    info.setDigestAlgorithm(digestAlgorithm);
    return RsaUtil::sign(info, key);
}

void RsaSigner::setAlgorithm(AlgId::ALG alg)
{
    if (AlgIdUtil::getAppliedEncryptionAlgorithmCalmly(alg) != AlgId::RSA) {
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: %d.", static_cast<int>(alg));
    }
    // Only the digest half of the signature algorithm is kept.
    digestAlgorithm = AlgId(AlgIdUtil::getAppliedDigestAlgorithm(alg));
}

void RsaSigner::setKey(const Pkcs1RsaPrivateKey& newKey)
{
    key = newKey;
}

} // namespace orrin
