#ifndef ORRIN_RAW_DSA_PRIVATE_CIPHER_KEY_H
#define ORRIN_RAW_DSA_PRIVATE_CIPHER_KEY_H

#include "orrin_incapable_cipher_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// A DSA private key held in memory. It makes no processing objects of its
// own: signing and verifying requests go to the providers of the process
// selector. It keeps its PKCS#8 form for export and its public half for
// identification. Immutable once shared between threads.
class RawDsaPrivateCipherKey : public IncapableCipherKey {
public:
    // The key of the PrivateKeyInfo, as setPrivateKey(const
    // Pkcs8PrivateKey&); its errors end the construction.
    explicit RawDsaPrivateCipherKey(const Pkcs8PrivateKey& pkcs8);
    // The given key, as setPrivateKey(const Pkcs8DsaPrivateKey&).
    explicit RawDsaPrivateCipherKey(const Pkcs8DsaPrivateKey& key);
    RawDsaPrivateCipherKey(const RawDsaPrivateCipherKey& other);
    ~RawDsaPrivateCipherKey() override;

    // DSA_PRIVATE.
    TYPE getKeyType() const override;
    // True, all three.
    bool isExportable() const override;
    bool hasFlagA() const override;
    bool hasFlagB() const override;
    // The DER of the PKCS#8 form (secure storage).
    Bytes exportKey() const override;
    // A new key holding a copy of this one.
    CipherKeyPtr clone() const override;
    CipherKeyPtr duplicate() const override;
    // SHA-1 of the public key bits (SubjectPublicKeyInfo::getPublicKeyId).
    Bytes getPublicKeyId() const override;
    // Whether spki equals the key's public-key information.
    bool matchesPublicKey(const SubjectPublicKeyInfo& spki) const override;
    // Root "PrivateKey" with the key's description (SpkiUtil::describeKey)
    // and the children "X" (not shown), "P", "Q" and "G", each number as its
    // minimal two's-complement bytes.
    PrintingTreeNodePtr makePrinting() const override;

    // The key becomes the given one; its PKCS#8 form and public half are
    // derived from it. Call before the key is shared.
    virtual void setPrivateKey(const Pkcs8DsaPrivateKey& key);
    // The key of the PrivateKeyInfo, which becomes the PKCS#8 form. A key
    // algorithm other than dsa raises ErrorCode::INVALID_ARGUMENT "Key
    // algorithm is not 'DSA'."; decoding errors pass through. On any error
    // the key stays as it was.
    virtual void setPrivateKey(const Pkcs8PrivateKey& pkcs8);

private:
    Pkcs8DsaPrivateKey key;
    Pkcs8PrivateKey pkcs8;
    SubjectPublicKeyInfo publicKey;
};

} // namespace orrin

#endif
