#ifndef VEXAL_TESTS_CRYPTO_CIPHER_KEY_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_CIPHER_KEY_TEST_SUPPORT_H

// A key without material for the selector and key-routing tests: it
// describes itself trivially and can be given one native keyed hasher to
// show that the key's own factories come before every provider.

#include "orrin_incapable_cipher_key.h"
#include "orrin_sha1_hasher.h"

namespace crypto_test {

class PlainTestKey : public orrin::IncapableCipherKey {
public:
    explicit PlainTestKey(orrin::HasherPtr native = orrin::HasherPtr()) : nativeHasher(native) {}

    TYPE getKeyType() const override { return SYMMETRIC; }
    bool isExportable() const override { return false; }
    bool hasFlagA() const override { return true; }
    bool hasFlagB() const override { return true; }
    orrin::Bytes exportKey() const override { return orrin::Bytes(); }
    orrin::CipherKeyPtr clone() const override { return orrin::smart_ptr<PlainTestKey>::create(nativeHasher); }
    orrin::CipherKeyPtr duplicate() const override { return clone(); }
    orrin::Bytes getPublicKeyId() const override { return orrin::Bytes(); }
    bool matchesPublicKey(const orrin::SubjectPublicKeyInfo&) const override { return false; }
    orrin::PrintingTreeNodePtr makePrinting() const override { return orrin::PrintingTreeNode::create(); }

    orrin::HasherPtr createNativeKeyedHasher(const orrin::AlgId& alg) const override
    {
        return nativeHasher.isNull() ? IncapableCipherKey::createNativeKeyedHasher(alg) : nativeHasher;
    }

private:
    orrin::HasherPtr nativeHasher;
};

} // namespace crypto_test

#endif
