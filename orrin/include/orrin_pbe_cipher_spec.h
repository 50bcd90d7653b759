#ifndef ORRIN_PBE_CIPHER_SPEC_H
#define ORRIN_PBE_CIPHER_SPEC_H

#include "orrin_alg_id.h"
#include "orrin_bytes.h"

namespace orrin {

// What a password-based encryption identifier comes to once the password is
// applied: the identifier of the ordinary cipher to run (with its derived IV
// in the parameters where the cipher has one) and the derived key. A plain
// value; the key is secure storage, wiped when its last holder releases it.
class PbeCipherSpec {
public:
    // No algorithm (AlgId::UNKNOWN) and an empty key.
    PbeCipherSpec() = default;
    PbeCipherSpec(const PbeCipherSpec& other) = default;
    PbeCipherSpec& operator=(const PbeCipherSpec& other) = default;
    ~PbeCipherSpec() = default;

    const AlgId& getAlgorithm() const noexcept { return algorithm; }
    void setAlgorithm(const AlgId& value) { algorithm = value; }
    // The key bytes, shared with this value (not copied).
    const Bytes& getKey() const noexcept { return key; }
    // Shares the bytes and marks them secure.
    void setKey(const Bytes& value);

private:
    AlgId algorithm;
    Bytes key;
};

} // namespace orrin

#endif
