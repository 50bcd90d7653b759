#ifndef ORRIN_RSA_SIGNER_H
#define ORRIN_RSA_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_alg_id.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs1_rsa_private_key.h"

#include <cstdint>

namespace orrin {

// Hashes a message and signs it with RSA PKCS#1 v1.5: the signature is the
// private-key operation on the block-type-1 padded DER of the DigestInfo of
// the message's digest. Configure with setAlgorithm and setKey, then per
// message init, update..., finish (which returns the signature of the
// modulus length). One caller at a time; no lock.
class RsaSigner : public Accumulator, private noncopyable {
public:
    RsaSigner();
    ~RsaSigner() override;

    using Accumulator::update;

    // Starts a message with a new hasher of the digest algorithm. Without an
    // algorithm raises ErrorCode::ILLEGAL_STATE "No signature algorithm
    // found.".
    void init() override;

    // Feeds the message. Null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED; before init ErrorCode::ILLEGAL_STATE
    // "Null pointer exception.".
    void update(const uint8_t* data, uint32_t length) override;

    // The signature of the message. Before init raises
    // ErrorCode::ILLEGAL_STATE "Null pointer exception."; the errors of the
    // RSA operation (a modulus too short for the DigestInfo) pass through.
    Bytes finish() override;

    // Chooses the signature algorithm: one of the RSA signature identifiers
    // (md2..sha2-512 with RSA, the OIW SHA-1 one). An identifier that does
    // not apply RSA raises ErrorCode::UNSUPPORTED "Unknown RSA signature
    // algorithm: %d."; one that applies no digest (RSA itself, the MD5 and
    // SHA-1 pair) raises AlgIdUtil's ErrorCode::NOT_FOUND. A failure leaves
    // the earlier choice in force.
    virtual void setAlgorithm(AlgId::ALG alg);

    // The signing key; its values are shared with the caller's copy.
    virtual void setKey(const Pkcs1RsaPrivateKey& key);

private:
    AlgId digestAlgorithm;
    AccumulatorPtr hasher;
    Pkcs1RsaPrivateKey key;
};

} // namespace orrin

#endif
