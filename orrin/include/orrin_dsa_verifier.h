#ifndef ORRIN_DSA_VERIFIER_H
#define ORRIN_DSA_VERIFIER_H

#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_sha1_hasher.h"
#include "orrin_verifier.h"

#include <cstdint>

namespace orrin {

// Checks DSA with SHA-1 signatures (Dss-Sig-Value DER) over a message fed
// in pieces or over a 20-byte digest. Configure with setKey, then init,
// update, verify. One caller at a time.
class DsaVerifier : public Verifier {
public:
    DsaVerifier();
    ~DsaVerifier() override;

    using Verifier::update;

    // Starts a new message.
    void init() override;
    // Feeds the message; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // DsaUtil::verifySignature over the SHA-1 digest of the message; a
    // signature that is not exactly Dss-Sig-Value DER gives false.
    bool verify(const cbytes& signature) override;
    // False for a digest that is not 20 bytes long, otherwise
    // DsaUtil::verifySignature over it.
    bool verify(const cbytes& digest, const cbytes& signature) override;
    // Copies the public key.
    virtual void setKey(const DsaSubjectPublicKeyInfo& key);

private:
    Sha1Hasher hasher;
    DsaSubjectPublicKeyInfo key;
};

} // namespace orrin

#endif
