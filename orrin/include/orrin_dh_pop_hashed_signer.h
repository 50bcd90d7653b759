#ifndef ORRIN_DH_POP_HASHED_SIGNER_H
#define ORRIN_DH_POP_HASHED_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs8_dh2_private_key.h"

#include <cstdint>

namespace orrin {

// The Diffie-Hellman proof-of-possession signature of a 20-byte SHA-1
// digest computed elsewhere: update() collects the
// digest, finish() gives the DER of the Dss-Sig-Value. Configure with
// setKey, then init, update, finish. One caller at a time.
class DhPopHashedSigner : public Accumulator, private noncopyable {
public:
    DhPopHashedSigner();
    ~DhPopHashedSigner() override;

    using Accumulator::update;

    // Empties the collected digest.
    void init() override;
    // Appends to the digest; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // The signature of the collected digest (DhUtil::createSignatureForPop), k
    // from the process's secure randomizer. Unless exactly 20 bytes were
    // collected, raises ErrorCode::INVALID_ARGUMENT "Bad digest length:
    // <collected length>.".
    Bytes finish() override;
    // Copies the key.
    virtual void setKey(const Pkcs8Dh2PrivateKey& key);

private:
    Bytes digest;
    Pkcs8Dh2PrivateKey key;
};

} // namespace orrin

#endif
