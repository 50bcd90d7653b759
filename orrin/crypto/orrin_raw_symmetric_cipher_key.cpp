/*
 * Wraps raw symmetric key bytes, kept in a buffer marked secure. Export returns those bytes, the
 * printing shows only the size in bits, and the public-key queries raise or report no match, since
 * such a key has no public part.
 */
#include "orrin_raw_symmetric_cipher_key.h"

#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

RawSymmetricCipherKey::RawSymmetricCipherKey(const Bytes& keyData)
{
    setKeyData(keyData);
}

RawSymmetricCipherKey::RawSymmetricCipherKey(const RawSymmetricCipherKey& other) : IncapableCipherKey(), key(other.key) {}

RawSymmetricCipherKey::~RawSymmetricCipherKey() = default;

CipherKey::TYPE RawSymmetricCipherKey::getKeyType() const
{
    return SYMMETRIC;
}

bool RawSymmetricCipherKey::isExportable() const
{
    return true;
}

bool RawSymmetricCipherKey::hasFlagA() const
{
    return true;
}

bool RawSymmetricCipherKey::hasFlagB() const
{
    return true;
}

Bytes RawSymmetricCipherKey::exportKey() const
{
    return key;
}

CipherKeyPtr RawSymmetricCipherKey::clone() const
{
    return smart_ptr<RawSymmetricCipherKey>::create(*this);
}

CipherKeyPtr RawSymmetricCipherKey::duplicate() const
{
    return clone();
}

Bytes RawSymmetricCipherKey::getPublicKeyId() const
{
    ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "Unable to make PublicKeyId from Symmetric Key.");
}

bool RawSymmetricCipherKey::matchesPublicKey(const SubjectPublicKeyInfo&) const
{
    return false;
}

PrintingTreeNodePtr RawSymmetricCipherKey::makePrinting() const
{
    PrintingTreeNodePtr root = PrintingTreeNode::create();
    root->setName(String("SymmetricKey"));
    // The size is counted in bits: a 16-byte key prints as "128 bits".
    root->setValue(String().format("%u bits", 8 * key.length()));
    PrintingTreeNodePtr data = root->createChild();
    data->setName(String("KeyData"));
    data->setValue(String(HIDDEN_VALUE));
    return root;
}

void RawSymmetricCipherKey::setKeyData(const Bytes& keyData)
{
    key = keyData;
    // The flag is set on the member after the assignment, so the stored copy is secure whatever
    // the caller's buffer was.
    key.setSecure(true);
}

} // namespace orrin
