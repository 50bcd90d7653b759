#ifndef ORRIN_RSA_HASHED_SIGNER_H
#define ORRIN_RSA_HASHED_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_alg_id.h"
#include "orrin_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs1_rsa_private_key.h"

#include <cstdint>

namespace orrin {

// Signs a digest computed elsewhere with RSA PKCS#1 v1.5: update() takes the
// digest bytes, finish() returns the signature of the modulus length. The
// RSA signature identifiers sign the DER DigestInfo of the digest; the MD5
// and SHA-1 pair (AlgId::MD5_SHA1, the TLS 1.0/1.1 handshake signature)
// signs its 36 bytes as they are, block-type-1 padded without a DigestInfo.
// Configure with setAlgorithm and setKey, then per digest init, update...,
// finish. One caller at a time; no lock.
class RsaHashedSigner : public Accumulator, private noncopyable {
public:
    RsaHashedSigner();
    ~RsaHashedSigner() override;

    using Accumulator::update;

    // Empties the collected digest. Without an algorithm raises
    // ErrorCode::ILLEGAL_STATE "No signature algorithm found.".
    void init() override;

    // Appends digest bytes. Null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED; bytes beyond the digest length raise
    // ErrorCode::TOO_MANY "Input data length is too long." and none of them
    // is collected.
    void update(const uint8_t* data, uint32_t length) override;

    // The signature of the collected digest. Without an algorithm raises
    // ErrorCode::ILLEGAL_STATE "No signature algorithm found."; a digest of
    // another length than the algorithm's raises ErrorCode::INVALID_ARGUMENT
    // "Invalid input data length."; errors of the RSA operation pass through.
    Bytes finish() override;

    // Chooses the signature algorithm: an RSA signature identifier or
    // AlgId::MD5_SHA1. An identifier that does not apply RSA raises
    // ErrorCode::UNSUPPORTED "Unknown RSA signature algorithm: %s(%d)."
    // (name and number); RSA itself raises AlgIdUtil's ErrorCode::NOT_FOUND.
    // A failure leaves the earlier choice in force.
    virtual void setAlgorithm(AlgId::ALG alg);

    // The signing key; its values are shared with the caller's copy.
    virtual void setKey(const Pkcs1RsaPrivateKey& key);

private:
    // The length of the MD5 digest followed by the SHA-1 digest.
    static constexpr uint32_t MD5_SHA1_LENGTH = 36;

    AlgId::ALG signatureAlgorithm;
    AlgId digestAlgorithm;
    uint32_t digestLength;
    Bytes digest;
    Pkcs1RsaPrivateKey key;
};

} // namespace orrin

#endif
