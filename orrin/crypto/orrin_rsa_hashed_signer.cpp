/*
 * Signs a digest the caller has already computed, with an RSA private key. setAlgorithm fixes the
 * digest algorithm and expected length, init empties the buffer, update collects digest bytes and
 * finish checks the length and signs. For MD5_SHA1 the bare digest is padded as PKCS#1 v1.5 and
 * encrypted with the private key; any other algorithm wraps the digest in a DigestInfo naming its
 * algorithm first. init raises until setAlgorithm has run.
 */
#include "orrin_rsa_hashed_signer.h"

#include "orrin_alg_id_util.h"
#include "orrin_digest_util.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_rsa_util.h"
#include "orrin_system.h"

namespace orrin {

namespace {

const char* const NO_ALGORITHM = "No signature algorithm found.";

} // namespace

RsaHashedSigner::RsaHashedSigner()
    : signatureAlgorithm(AlgId::UNKNOWN), digestAlgorithm(AlgId::UNKNOWN), digestLength(0)
{
}

RsaHashedSigner::~RsaHashedSigner() = default;

void RsaHashedSigner::init()
{
    if (signatureAlgorithm == AlgId::UNKNOWN) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_ALGORITHM);
    }
    digest.clear();
}

void RsaHashedSigner::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    // The first test keeps the subtraction from wrapping. With digestLength 32 and 20 bytes
    // stored, an update of 13 bytes raises and one of 12 fits.
    if (digest.length() > digestLength || length > digestLength - digest.length()) {
        ORRIN_RAISE(ErrorCode::TOO_MANY, "Input data length is too long.");
    }
    digest.append(data, length);
}

Bytes RsaHashedSigner::finish()
{
    if (signatureAlgorithm == AlgId::UNKNOWN) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_ALGORITHM);
    }
    // Partial digests are refused: exactly digestLength bytes must have been collected.
    if (digest.length() != digestLength) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid input data length.");
    }
    // The MD5_SHA1 digest goes out without a DigestInfo, since no single digest algorithm
    // describes it.
    if (signatureAlgorithm == AlgId::MD5_SHA1) {
        return RsaUtil::encryptByPrivateKey(digest, key, RsaUtil::PKCS1_V15);
    }
    Pkcs7DigestInfo info;
    info.setDigestAlgorithm(digestAlgorithm);
    info.setDigest(digest);
    return RsaUtil::sign(info, key);
}

void RsaHashedSigner::setAlgorithm(AlgId::ALG alg)
{
    // The algorithm is checked before any member changes, so an unsupported one leaves the signer
    // as it was.
    if (AlgIdUtil::getAppliedEncryptionAlgorithmCalmly(alg) != AlgId::RSA) {
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown RSA signature algorithm: %s(%d).", AlgId::getAlgName(alg),
                     static_cast<int>(alg));
    }
    if (alg == AlgId::MD5_SHA1) {
        digestAlgorithm = AlgId(AlgId::UNKNOWN);
        digestLength = MD5_SHA1_LENGTH;
    } else {
        const AlgId::ALG applied = AlgIdUtil::getAppliedDigestAlgorithm(alg);
        const uint32_t length = DigestUtil::getDigestLength(applied);
        digestAlgorithm = AlgId(applied);
        digestLength = length;
    }
    // The signature algorithm is set last, so init and finish see it only once the digest fields
    // match it.
    signatureAlgorithm = alg;
}

void RsaHashedSigner::setKey(const Pkcs1RsaPrivateKey& newKey)
{
    key = newKey;
}

} // namespace orrin
