#ifndef ORRIN_RAW_DH_PRIVATE_CIPHER_KEY_H
#define ORRIN_RAW_DH_PRIVATE_CIPHER_KEY_H

#include "orrin_incapable_cipher_key.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dh_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// A Diffie-Hellman private key held in memory, either an X9.42 key
// (dhPublicNumber) or a PKCS#3 key (dhKeyAgreement). It makes no processing
// objects of its own: proof-of-possession requests go to the providers of
// the process selector. It keeps only its PKCS#8 form (decoded again when
// needed) and its public half. Immutable once shared between threads.
class RawDhPrivateCipherKey : public IncapableCipherKey {
public:
    // The key of the PrivateKeyInfo, as setPrivateKey(const
    // Pkcs8PrivateKey&); its errors end the construction.
    explicit RawDhPrivateCipherKey(const Pkcs8PrivateKey& pkcs8);
    // The given X9.42 key, as setPrivateKey(const Pkcs8Dh2PrivateKey&).
    explicit RawDhPrivateCipherKey(const Pkcs8Dh2PrivateKey& key);
    RawDhPrivateCipherKey(const RawDhPrivateCipherKey& other);
    ~RawDhPrivateCipherKey() override;

    // DH_PRIVATE.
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
    // and, after decoding the PKCS#8 form, the children "X" (not shown),
    // "P", "G", then for an X9.42 key "Q", "J" when present and "Seed" and
    // "PgenCounter" when the validation parameters are present, for a
    // PKCS#3 key "PrivateValueLength" (decimal text) when present. Numbers
    // show as their minimal two's-complement bytes, the seed as its bits
    // read as an unsigned big-endian number. Decoding errors pass through.
    PrintingTreeNodePtr makePrinting() const override;

    // The PKCS#3 key; the PKCS#8 form and public half are derived from it.
    // Call before the key is shared.
    virtual void setPrivateKey(const Pkcs8DhPrivateKey& key);
    // The same for an X9.42 key.
    virtual void setPrivateKey(const Pkcs8Dh2PrivateKey& key);
    // The key of the PrivateKeyInfo (dhPublicNumber decoded as X9.42,
    // dhKeyAgreement as PKCS#3), which becomes the PKCS#8 form. Another key
    // algorithm raises ErrorCode::INVALID_ARGUMENT "Key algorithm is not
    // 'Diffie-Hellman'."; decoding errors pass through. On any error the key
    // stays as it was.
    virtual void setPrivateKey(const Pkcs8PrivateKey& pkcs8);

private:
    Pkcs8PrivateKey pkcs8;
    SubjectPublicKeyInfo publicKey;
};

} // namespace orrin

#endif
