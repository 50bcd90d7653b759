#ifndef ORRIN_DSA_HASHED_SIGNER_H
#define ORRIN_DSA_HASHED_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs8_dsa_private_key.h"

#include <cstdint>

namespace orrin {

// DSA over a 20-byte SHA-1 digest computed elsewhere: update() collects the
// digest, finish() gives the DER of the Dss-Sig-Value. Configure with
// setKey, then init, update, finish. One caller at a time.
class DsaHashedSigner : public Accumulator, private noncopyable {
public:
    DsaHashedSigner();
    ~DsaHashedSigner() override;

    using Accumulator::update;

    // Empties the collected digest.
    void init() override;
    // Appends to the digest; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // The signature of the collected digest (DsaUtil::createSignature), k
    // from the process's secure randomizer. Unless exactly 20 bytes were
    // collected, raises ErrorCode::INVALID_ARGUMENT "Bad digest length:
    // <collected length>.".
    Bytes finish() override;
    // Copies the key.
    virtual void setKey(const Pkcs8DsaPrivateKey& key);

private:
    Bytes digest;
    Pkcs8DsaPrivateKey key;
};

} // namespace orrin

#endif
