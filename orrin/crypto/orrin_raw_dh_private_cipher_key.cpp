/*
 * Holds a Diffie-Hellman private key in generic PKCS#8 form beside its derived
 * SubjectPublicKeyInfo. It accepts the DH_PUBLIC_NUMBER variant (Pkcs8Dh2PrivateKey: P, G, Q,
 * optional J and validation parameters) and the DH_KEY_AGREEMENT variant (Pkcs8DhPrivateKey: P, G,
 * optional private value length). Each setter computes both forms before assigning either, so a
 * conversion that raises leaves the members as they were. Export returns the PKCS#8 DER, and
 * makePrinting rebuilds the typed key from that form to list its parameters while hiding X.
 */
#include "orrin_raw_dh_private_cipher_key.h"

#include "orrin_spki_util.h"
#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

namespace {

PrintingTreeNodePtr addChild(const PrintingTreeNodePtr& root, const char* name)
{
    PrintingTreeNodePtr child = root->createChild();
    child->setName(String(name));
    return child;
}

void addNumber(const PrintingTreeNodePtr& root, const char* name, const BigInt& value)
{
    addChild(root, name)->setValue(value.toBeBytes());
}

void addX942Children(const PrintingTreeNodePtr& root, const Pkcs8Dh2PrivateKey& key)
{
    const AlgIdParamsDhDomain& params = key.getParams();
    addNumber(root, "P", params.getP());
    addNumber(root, "G", params.getG());
    addNumber(root, "Q", params.getQ());
    if (params.hasFields(AlgIdParamsDhDomain::FLAG_J))
        addNumber(root, "J", params.getJ());
    if (params.hasFields(AlgIdParamsDhDomain::FLAG_VALIDATION_PARMS)) {
        const AlgIdParamsDhValidation& validation = params.getValidationParms();
        // Unlike the other numbers, which use toBeBytes, the seed is written with
        // toUnsignedBeBytes.
        addChild(root, "Seed")->setValue(validation.getSeed().toUnsignedBeBytes());
        addNumber(root, "PgenCounter", validation.getPgenCounter());
    }
}

void addPkcs3Children(const PrintingTreeNodePtr& root, const Pkcs8DhPrivateKey& key)
{
    const AlgIdParamsDh& params = key.getParams();
    addNumber(root, "P", params.getP());
    addNumber(root, "G", params.getG());
    if (params.hasFields(AlgIdParamsDh::FLAG_PRIVATE_VALUE_LENGTH))
        addChild(root, "PrivateValueLength")->setValue(uint64_t(params.getPrivateValueLength()));
}

[[noreturn]] void raiseForeignAlgorithm()
{
    ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'Diffie-Hellman'.");
}

} // namespace

RawDhPrivateCipherKey::RawDhPrivateCipherKey(const Pkcs8PrivateKey& value)
{
    setPrivateKey(value);
}

RawDhPrivateCipherKey::RawDhPrivateCipherKey(const Pkcs8Dh2PrivateKey& value)
{
    setPrivateKey(value);
}

// clone and duplicate both come through here; only pkcs8 and publicKey are kept, so these two are
// the whole state.
RawDhPrivateCipherKey::RawDhPrivateCipherKey(const RawDhPrivateCipherKey& other)
    : IncapableCipherKey(), pkcs8(other.pkcs8), publicKey(other.publicKey)
{}

RawDhPrivateCipherKey::~RawDhPrivateCipherKey() = default;

CipherKey::TYPE RawDhPrivateCipherKey::getKeyType() const
{
    return DH_PRIVATE;
}

bool RawDhPrivateCipherKey::isExportable() const
{
    return true;
}

bool RawDhPrivateCipherKey::hasFlagA() const
{
    return true;
}

bool RawDhPrivateCipherKey::hasFlagB() const
{
    return true;
}

Bytes RawDhPrivateCipherKey::exportKey() const
{
    return pkcs8.toDer();
}

CipherKeyPtr RawDhPrivateCipherKey::clone() const
{
    return smart_ptr<RawDhPrivateCipherKey>::create(*this);
}

CipherKeyPtr RawDhPrivateCipherKey::duplicate() const
{
    return clone();
}

Bytes RawDhPrivateCipherKey::getPublicKeyId() const
{
    return publicKey.getPublicKeyId();
}

bool RawDhPrivateCipherKey::matchesPublicKey(const SubjectPublicKeyInfo& spki) const
{
    return spki.equals(publicKey);
}

PrintingTreeNodePtr RawDhPrivateCipherKey::makePrinting() const
{
    const AlgId::ALG alg = pkcs8.getPrivateKeyAlgorithm().getAlg();
    // The algorithm is checked before any node is built, so a foreign key raises without a partial
    // tree.
    if (alg != AlgId::DH_PUBLIC_NUMBER && alg != AlgId::DH_KEY_AGREEMENT)
        raiseForeignAlgorithm();
    PrintingTreeNodePtr root = PrintingTreeNode::create();
    root->setName(String("PrivateKey"));
    root->setValue(SpkiUtil::describeKey(publicKey));
    addChild(root, "X")->setValue(String(HIDDEN_VALUE));
    // Only the generic PKCS#8 form is stored, so the typed view is rebuilt from it on every call.
    if (alg == AlgId::DH_PUBLIC_NUMBER)
        addX942Children(root, Pkcs8Dh2PrivateKey(pkcs8));
    else
        addPkcs3Children(root, Pkcs8DhPrivateKey(pkcs8));
    return root;
}

void RawDhPrivateCipherKey::setPrivateKey(const Pkcs8DhPrivateKey& value)
{
    Pkcs8PrivateKey form = value.toPkcs8();
    SubjectPublicKeyInfo spki = value.toSpki();
    pkcs8 = form;
    publicKey = spki;
}

void RawDhPrivateCipherKey::setPrivateKey(const Pkcs8Dh2PrivateKey& value)
{
    Pkcs8PrivateKey form = value.toPkcs8();
    SubjectPublicKeyInfo spki = value.toSpki();
    pkcs8 = form;
    publicKey = spki;
}

void RawDhPrivateCipherKey::setPrivateKey(const Pkcs8PrivateKey& value)
{
    SubjectPublicKeyInfo spki;
    // Each DH variant is decoded through its own typed wrapper to derive the public info; the
    // default case does not return, so publicKey and pkcs8 are assigned only for the two DH
    // algorithms, and only after the derivation succeeds.
    switch (value.getPrivateKeyAlgorithm().getAlg()) {
    case AlgId::DH_PUBLIC_NUMBER:
        spki = Pkcs8Dh2PrivateKey(value).toSpki();
        break;
    case AlgId::DH_KEY_AGREEMENT:
        spki = Pkcs8DhPrivateKey(value).toSpki();
        break;
    default:
        raiseForeignAlgorithm();
    }
    publicKey = spki;
    pkcs8 = value;
}

} // namespace orrin
