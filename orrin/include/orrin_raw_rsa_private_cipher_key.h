#ifndef ORRIN_RAW_RSA_PRIVATE_CIPHER_KEY_H
#define ORRIN_RAW_RSA_PRIVATE_CIPHER_KEY_H

#include "orrin_incapable_cipher_key.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// An RSA private key held in memory in three agreeing forms: the typed
// PKCS#8 pair (n, e, d, p, q, dP, dQ, qInv), its PrivateKeyInfo and the
// public half's SubjectPublicKeyInfo; every setter replaces all three. The
// private values stay in wiped storage. The key's operations go through the
// process selector. Immutable once shared: any number of threads may sign
// and decrypt with one key at once.
class RawRsaPrivateCipherKey : public IncapableCipherKey {
public:
    // An empty key (all numbers 0) until a setter runs.
    RawRsaPrivateCipherKey() = default;
    // As setPrivateKey(pkcs8).
    explicit RawRsaPrivateCipherKey(const Pkcs8PrivateKey& pkcs8);
    RawRsaPrivateCipherKey(const RawRsaPrivateCipherKey& other);
    ~RawRsaPrivateCipherKey() override;

    // RSA_PRIVATE.
    TYPE getKeyType() const override;
    // True, all three.
    bool isExportable() const override;
    bool hasFlagA() const override;
    bool hasFlagB() const override;
    // The DER of the PrivateKeyInfo (secure storage).
    Bytes exportKey() const override;
    // A new key made by the copy constructor.
    CipherKeyPtr clone() const override;
    CipherKeyPtr duplicate() const override;
    // The public half's key identifier: SHA-1 of its key bits, 20 bytes.
    Bytes getPublicKeyId() const override;
    // True when spki equals the public half (same algorithm identifier,
    // identical key bits).
    bool matchesPublicKey(const SubjectPublicKeyInfo& spki) const override;
    // Root "PrivateKey" with the key's description ("RSA 2048 bits"), then
    // the children "Modulus" and "PublicExponent" (their big-endian bytes)
    // and "PrivateExponent", "Prime1", "Prime2", "Exponent1", "Exponent2",
    // "Coefficient", whose values are not shown.
    PrintingTreeNodePtr makePrinting() const override;

    // The key of the PKCS#1 structure; the PrivateKeyInfo and the public
    // half are made from it.
    void setPrivateKey(const Pkcs1RsaPrivateKey& rsa);
    // The key of the typed pair.
    void setPrivateKey(const Pkcs8RsaPrivateKey& rsa);
    // The key of the PrivateKeyInfo, which is kept unchanged. Another
    // algorithm than rsaEncryption raises ErrorCode::INVALID_ARGUMENT "Key
    // algorithm is not 'RSA'."; decoding errors pass through, and a failed
    // call may leave some of the forms replaced.
    void setPrivateKey(const Pkcs8PrivateKey& pkcs8);

private:
    Pkcs8RsaPrivateKey key;
    Pkcs8PrivateKey pkcs8;
    SubjectPublicKeyInfo spki;
};

} // namespace orrin

#endif
