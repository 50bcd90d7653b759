#ifndef ORRIN_RSA_VERIFIER_H
#define ORRIN_RSA_VERIFIER_H

#include "orrin_alg_id.h"
#include "orrin_big_int.h"
#include "orrin_digest_algorithm_hasher.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_verifier.h"

#include <cstdint>

namespace orrin {

// Checks RSA PKCS#1 v1.5 signatures: a signature is valid when the
// public-key operation on it gives exactly the block-type-1 padded DER
// DigestInfo of the message's digest. Configure with setAlgorithm and
// setKey, then per message init, update..., verify. One caller at a time;
// no lock.
class RsaVerifier : public Verifier {
public:
    RsaVerifier();
    ~RsaVerifier() override;

    using Verifier::update;

    // Starts a message. Before setAlgorithm raises ErrorCode::NOT_FOUND
    // "Digest algorithm is not found.".
    void init() override;

    // Feeds the message. Null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED; before setAlgorithm
    // ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    void update(const uint8_t* data, uint32_t length) override;

    // Whether the signature signs the message's digest. A wrong or malformed
    // signature answers false; a DigestInfo too long for the modulus and a
    // key without a positive modulus raise the RSA operation's errors.
    bool verify(const cbytes& signature) override;

    // Whether the signature signs the given digest; a digest of another
    // length than the algorithm's answers false.
    bool verify(const cbytes& digest, const cbytes& signature) override;

    // Chooses the signature algorithm, as RsaSigner::setAlgorithm does and
    // with the same errors; a failure leaves the earlier choice in force.
    virtual void setAlgorithm(AlgId::ALG alg);

    // Copies the key's modulus and public exponent.
    virtual void setKey(const Pkcs1RsaPublicKey& key);

private:
    bool matches(const cbytes& digest, const cbytes& signature) const;

    DigestAlgorithmHasher hasher;
    BigInt modulus;
    BigInt exponent;
};

} // namespace orrin

#endif
