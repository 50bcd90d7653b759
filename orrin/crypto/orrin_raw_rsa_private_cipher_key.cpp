/*
 * Holds an RSA private key in three forms kept in step: the typed Pkcs8RsaPrivateKey, its generic
 * PKCS#8 form and the derived SubjectPublicKeyInfo. Setters accept a bare PKCS#1 key, a typed
 * PKCS#8 key or a generic one, and each rederives the other forms. Export returns the PKCS#8 DER
 * marked secure, and makePrinting shows only the modulus and public exponent, listing every
 * private component as hidden.
 */
#include "orrin_raw_rsa_private_cipher_key.h"

#include "orrin_spki_util.h"
#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

namespace {

void addChild(const PrintingTreeNodePtr& root, const char* name, const Bytes& value)
{
    PrintingTreeNodePtr child = root->createChild();
    child->setName(String(name));
    child->setValue(value);
}

void addHiddenChild(const PrintingTreeNodePtr& root, const char* name)
{
    PrintingTreeNodePtr child = root->createChild();
    child->setName(String(name));
    child->setValue(String(CipherKey::HIDDEN_VALUE));
}

} // namespace

RawRsaPrivateCipherKey::RawRsaPrivateCipherKey(const Pkcs8PrivateKey& privateKeyInfo)
{
    setPrivateKey(privateKeyInfo);
}

RawRsaPrivateCipherKey::RawRsaPrivateCipherKey(const RawRsaPrivateCipherKey& other)
    : IncapableCipherKey(), key(other.key), pkcs8(other.pkcs8), spki(other.spki)
{
}

RawRsaPrivateCipherKey::~RawRsaPrivateCipherKey() = default;

CipherKey::TYPE RawRsaPrivateCipherKey::getKeyType() const
{
    return RSA_PRIVATE;
}

bool RawRsaPrivateCipherKey::isExportable() const
{
    return true;
}

bool RawRsaPrivateCipherKey::hasFlagA() const
{
    return true;
}

bool RawRsaPrivateCipherKey::hasFlagB() const
{
    return true;
}

Bytes RawRsaPrivateCipherKey::exportKey() const
{
    // The DER carries the private exponent and primes, so it is marked secure like the other
    // private material in this code.
    Bytes der = pkcs8.toDer();
    der.setSecure(true);
    return der;
}

CipherKeyPtr RawRsaPrivateCipherKey::clone() const
{
    return smart_ptr<RawRsaPrivateCipherKey>::create(*this);
}

CipherKeyPtr RawRsaPrivateCipherKey::duplicate() const
{
    return clone();
}

Bytes RawRsaPrivateCipherKey::getPublicKeyId() const
{
    return spki.getPublicKeyId();
}

bool RawRsaPrivateCipherKey::matchesPublicKey(const SubjectPublicKeyInfo& other) const
{
    return spki.equals(other);
}

PrintingTreeNodePtr RawRsaPrivateCipherKey::makePrinting() const
{
    const Pkcs1RsaPrivateKey& rsa = key.getPrivateKey();
    PrintingTreeNodePtr root = PrintingTreeNode::create();
    root->setName(String("PrivateKey"));
    root->setValue(SpkiUtil::describeKey(spki));
    addChild(root, "Modulus", rsa.getModulus().toBeBytes());
    addChild(root, "PublicExponent", rsa.getPublicExponent().toBeBytes());
    // The six private fields are named with the hidden value, so the tree shows they exist without
    // showing their numbers.
    for (const char* name : {"PrivateExponent", "Prime1", "Prime2", "Exponent1", "Exponent2", "Coefficient"})
        addHiddenChild(root, name);
    return root;
}

void RawRsaPrivateCipherKey::setPrivateKey(const Pkcs1RsaPrivateKey& rsa)
{
    // key takes the PKCS#1 key first; pkcs8 and spki are then both derived from it.
    key.setPrivateKey(rsa);
    pkcs8 = key.toPkcs8();
    spki = key.toSpki();
}

void RawRsaPrivateCipherKey::setPrivateKey(const Pkcs8RsaPrivateKey& rsa)
{
    key = rsa;
    pkcs8 = key.toPkcs8();
    spki = key.toSpki();
}

void RawRsaPrivateCipherKey::setPrivateKey(const Pkcs8PrivateKey& privateKeyInfo)
{
    // The algorithm check comes first, so a non-RSA key raises before any member changes.
    if (privateKeyInfo.getPrivateKeyAlgorithm().getAlg() != AlgId::RSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'RSA'.");
    key = Pkcs8RsaPrivateKey(privateKeyInfo);
    // pkcs8 keeps the caller's encoding as given rather than one rebuilt from key.
    pkcs8 = privateKeyInfo;
    spki = key.toSpki();
}

} // namespace orrin
