#ifndef ORRIN_DH_POP_VERIFIER_H
#define ORRIN_DH_POP_VERIFIER_H

#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_sha1_hasher.h"
#include "orrin_verifier.h"

#include <cstdint>

namespace orrin {

// Checks Diffie-Hellman proof-of-possession signatures (SHA-1, Dss-Sig-Value
// DER) over a message fed in pieces or over a 20-byte digest. Every check
// first tests the domain parameters (see DhUtil::verifySignatureForPop). Configure with setKey, then init,
// update, verify. One caller at a time.
class DhPopVerifier : public Verifier {
public:
    DhPopVerifier();
    ~DhPopVerifier() override;

    using Verifier::update;

    // Starts a new message.
    void init() override;
    // Feeds the message; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // DhUtil::verifySignatureForPop over the SHA-1 digest of the message,
    // with the process's secure randomizer for the primality tests; a
    // signature that is not exactly Dss-Sig-Value DER gives false.
    bool verify(const cbytes& signature) override;
    // False for a digest that is not 20 bytes long, otherwise
    // DhUtil::verifySignatureForPop over it.
    bool verify(const cbytes& digest, const cbytes& signature) override;
    // Copies the public key.
    virtual void setKey(const Dh2SubjectPublicKeyInfo& key);

private:
    Sha1Hasher hasher;
    Dh2SubjectPublicKeyInfo key;
};

} // namespace orrin

#endif
