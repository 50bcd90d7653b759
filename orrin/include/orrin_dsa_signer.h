#ifndef ORRIN_DSA_SIGNER_H
#define ORRIN_DSA_SIGNER_H

#include "orrin_accumulator.h"
#include "orrin_noncopyable.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_sha1_hasher.h"

#include <cstdint>

namespace orrin {

// DSA with SHA-1 over a message fed in pieces; finish() gives the DER of
// the Dss-Sig-Value. Configure with setKey, then init, update, finish. One
// caller at a time.
class DsaSigner : public Accumulator, private noncopyable {
public:
    DsaSigner();
    ~DsaSigner() override;

    using Accumulator::update;

    // Starts a new message.
    void init() override;
    // Feeds the message; null data with a non-zero length raises
    // ErrorCode::ARGUMENT_REQUIRED.
    void update(const uint8_t* data, uint32_t length) override;
    // The signature of the SHA-1 digest (DsaUtil::createSignature), k from
    // the process's secure randomizer (absent: ErrorCode::ILLEGAL_STATE
    // "Null pointer exception.").
    Bytes finish() override;
    // Copies the key.
    virtual void setKey(const Pkcs8DsaPrivateKey& key);

private:
    Sha1Hasher hasher;
    Pkcs8DsaPrivateKey key;
};

} // namespace orrin

#endif
