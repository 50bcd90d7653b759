/*
 * Holds a DSA private key in three forms kept in step: the decoded Pkcs8DsaPrivateKey, its generic
 * PKCS#8 form and the derived SubjectPublicKeyInfo. Both setters derive what they need first and
 * then assign all three. Export returns the PKCS#8 DER, and makePrinting lists P, Q and G from the
 * decoded key while hiding X.
 */
#include "orrin_raw_dsa_private_cipher_key.h"

#include "orrin_spki_util.h"
#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

namespace {

void addNumber(const PrintingTreeNodePtr& root, const char* name, const BigInt& value)
{
    PrintingTreeNodePtr child = root->createChild();
    child->setName(String(name));
    child->setValue(value.toBeBytes());
}

} // namespace

RawDsaPrivateCipherKey::RawDsaPrivateCipherKey(const Pkcs8PrivateKey& value)
{
    setPrivateKey(value);
}

RawDsaPrivateCipherKey::RawDsaPrivateCipherKey(const Pkcs8DsaPrivateKey& value)
{
    setPrivateKey(value);
}

// clone and duplicate both come through here, copying all three members.
RawDsaPrivateCipherKey::RawDsaPrivateCipherKey(const RawDsaPrivateCipherKey& other)
    : IncapableCipherKey(), key(other.key), pkcs8(other.pkcs8), publicKey(other.publicKey)
{}

RawDsaPrivateCipherKey::~RawDsaPrivateCipherKey() = default;

CipherKey::TYPE RawDsaPrivateCipherKey::getKeyType() const
{
    return DSA_PRIVATE;
}

bool RawDsaPrivateCipherKey::isExportable() const
{
    return true;
}

bool RawDsaPrivateCipherKey::hasFlagA() const
{
    return true;
}

bool RawDsaPrivateCipherKey::hasFlagB() const
{
    return true;
}

Bytes RawDsaPrivateCipherKey::exportKey() const
{
    return pkcs8.toDer();
}

CipherKeyPtr RawDsaPrivateCipherKey::clone() const
{
    return smart_ptr<RawDsaPrivateCipherKey>::create(*this);
}

CipherKeyPtr RawDsaPrivateCipherKey::duplicate() const
{
    return clone();
}

Bytes RawDsaPrivateCipherKey::getPublicKeyId() const
{
    return publicKey.getPublicKeyId();
}

bool RawDsaPrivateCipherKey::matchesPublicKey(const SubjectPublicKeyInfo& spki) const
{
    return spki.equals(publicKey);
}

PrintingTreeNodePtr RawDsaPrivateCipherKey::makePrinting() const
{
    PrintingTreeNodePtr root = PrintingTreeNode::create();
    root->setName(String("PrivateKey"));
    root->setValue(SpkiUtil::describeKey(publicKey));
    PrintingTreeNodePtr x = root->createChild();
    x->setName(String("X"));
    x->setValue(String(HIDDEN_VALUE));
    // The parameters come from the decoded key kept beside pkcs8, so nothing is decoded again
    // here.
    const AlgIdParamsDss& params = key.getParams();
    addNumber(root, "P", params.getP());
    addNumber(root, "Q", params.getQ());
    addNumber(root, "G", params.getG());
    return root;
}

void RawDsaPrivateCipherKey::setPrivateKey(const Pkcs8DsaPrivateKey& value)
{
    Pkcs8PrivateKey form = value.toPkcs8();
    SubjectPublicKeyInfo spki = value.toSpki();
    key = value;
    pkcs8 = form;
    publicKey = spki;
}

void RawDsaPrivateCipherKey::setPrivateKey(const Pkcs8PrivateKey& value)
{
    // Only AlgId::DSA passes; the check runs before decoding, so any other algorithm raises with
    // every member untouched.
    if (value.getPrivateKeyAlgorithm().getAlg() != AlgId::DSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'DSA'.");
    // Decoding and deriving spki happen before any assignment, so a failure in either leaves the
    // key as it was.
    const Pkcs8DsaPrivateKey decoded(value);
    SubjectPublicKeyInfo spki = decoded.toSpki();
    key = decoded;
    pkcs8 = value;
    publicKey = spki;
}

} // namespace orrin
