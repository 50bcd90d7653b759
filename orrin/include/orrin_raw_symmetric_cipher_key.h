#ifndef ORRIN_RAW_SYMMETRIC_CIPHER_KEY_H
#define ORRIN_RAW_SYMMETRIC_CIPHER_KEY_H

#include "orrin_incapable_cipher_key.h"

namespace orrin {

// A symmetric key held as its bytes, for the symmetric ciphers and keyed
// hashers of the standard provider. The bytes are shared with the Bytes the
// key was given and marked secure, so the storage is wiped when its last
// holder releases it. Immutable once shared between threads.
class RawSymmetricCipherKey : public IncapableCipherKey {
public:
    // Holds the bytes (shared, not copied).
    explicit RawSymmetricCipherKey(const Bytes& keyData);
    RawSymmetricCipherKey(const RawSymmetricCipherKey& other);
    ~RawSymmetricCipherKey() override;

    // SYMMETRIC.
    TYPE getKeyType() const override;
    // True, all three.
    bool isExportable() const override;
    bool hasFlagA() const override;
    bool hasFlagB() const override;
    // The key bytes (secure storage).
    Bytes exportKey() const override;
    // A new key on the same bytes.
    CipherKeyPtr clone() const override;
    CipherKeyPtr duplicate() const override;
    // A symmetric key has no public half: raises ErrorCode::UNSUPPORTED_METHOD
    // "Unable to make PublicKeyId from Symmetric Key.".
    Bytes getPublicKeyId() const override;
    // Always false.
    bool matchesPublicKey(const SubjectPublicKeyInfo& spki) const override;
    // Root "SymmetricKey" with the text "<8 x length> bits" and the child
    // "KeyData", whose value is not shown.
    PrintingTreeNodePtr makePrinting() const override;

    // Replaces the key bytes (shared, not copied); call before the key is
    // shared.
    void setKeyData(const Bytes& keyData);

private:
    Bytes key;
};

} // namespace orrin

#endif
