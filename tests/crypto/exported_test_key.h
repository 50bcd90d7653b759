#ifndef VEXAL_TESTS_CRYPTO_EXPORTED_TEST_KEY_H
#define VEXAL_TESTS_CRYPTO_EXPORTED_TEST_KEY_H

// A key that reports whatever type it is given and exports the bytes it is
// given: the standard provider's tests need public keys (no key class of
// the library reports one), keys that refuse export, and a count of the
// exports to see that a declined request never touched the material.

#include "orrin_incapable_cipher_key.h"
#include "orrin_printing_tree_node.h"

#include <atomic>

namespace crypto_test {

class ExportedTestKey : public orrin::IncapableCipherKey {
public:
    ExportedTestKey(TYPE keyType, const orrin::Bytes& material, bool exportable = true)
        : type(keyType), bytes(material), canExport(exportable)
    {
    }

    TYPE getKeyType() const override { return type; }
    bool isExportable() const override { return canExport; }
    bool hasFlagA() const override { return true; }
    bool hasFlagB() const override { return true; }
    orrin::Bytes exportKey() const override
    {
        ++exports;
        return bytes;
    }
    orrin::CipherKeyPtr clone() const override
    {
        return orrin::smart_ptr<ExportedTestKey>::create(type, bytes, canExport);
    }
    orrin::CipherKeyPtr duplicate() const override { return clone(); }
    orrin::Bytes getPublicKeyId() const override { return orrin::Bytes(); }
    bool matchesPublicKey(const orrin::SubjectPublicKeyInfo&) const override { return false; }
    orrin::PrintingTreeNodePtr makePrinting() const override { return orrin::PrintingTreeNode::create(); }

    mutable std::atomic<int> exports{0};

private:
    TYPE type;
    orrin::Bytes bytes;
    bool canExport;
};

} // namespace crypto_test

#endif
