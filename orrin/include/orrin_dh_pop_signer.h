#ifndef ORRIN_DH_POP_SIGNER_H
#define ORRIN_DH_POP_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_sha1_hasher.h"

#include <cstdint>

namespace orrin {

// The Diffie-Hellman proof-of-possession signature (SHA-1) over a message
// fed in pieces; finish() gives the DER of the Dss-Sig-Value. Configure with setKey, then init, update, finish. One
// caller at a time.
class DhPopSigner : public Accumulator, private noncopyable {
public:
    DhPopSigner();
    ~DhPopSigner() override;

    using Accumulator::update;

    // Starts a new message.
    void init() override;
    // Feeds the message; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // The signature of the SHA-1 digest (DhUtil::createSignatureForPop), k from
    // the process's secure randomizer (absent: ErrorCode::ILLEGAL_STATE
    // "Null pointer exception.").
    Bytes finish() override;
    // Copies the key.
    virtual void setKey(const Pkcs8Dh2PrivateKey& key);

private:
    Sha1Hasher hasher;
    Pkcs8Dh2PrivateKey key;
};

} // namespace orrin

#endif
