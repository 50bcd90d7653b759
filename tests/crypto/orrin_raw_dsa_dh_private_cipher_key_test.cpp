// RawDsaPrivateCipherKey and RawDhPrivateCipherKey: loading from PKCS#8,
// export, identity of the public half and the printing tree.

#include "orrin_raw_dh_private_cipher_key.h"
#include "orrin_raw_dsa_private_cipher_key.h"

#include "dsa_dh_test_support.h"
#include "expect_raise.h"
#include "orrin_alg_id_params_dh.h"
#include "orrin_cipher_key_util.h"
#include "orrin_dh_private_key.h"
#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::BigInt;
using orrin::Bytes;
using orrin::CipherKey;
using orrin::CipherKeyPtr;
using orrin::PrintingTreeNode;
using orrin::PrintingTreeNodePtr;
using test_support::expectRaise;

// Generated once on first use and shared by every test, so all tests see the same key.
const orrin::Pkcs8DsaPrivateKey& dsaKey()
{
    static const orrin::Pkcs8DsaPrivateKey key = orrin::DsaUtil::generateKeyPair(1024);
    return key;
}

// Generated once on first use, like the DSA key; its X9.42 parameters also supply p and g for
// pkcs3Key.
const orrin::Pkcs8Dh2PrivateKey& dhKey()
{
    static const orrin::Pkcs8Dh2PrivateKey key = orrin::DhUtil::generateKeyPair(512);
    return key;
}

// A PKCS#3 (dhKeyAgreement) key on the X9.42 key's p and g, with or
// without a privateValueLength.
orrin::Pkcs8PrivateKey pkcs3Key(bool withLength)
{
    // Copies only p and g from the X9.42 key, leaving out q, j and the validation parameters; when
    // asked, 160 is written as the privateValueLength.
    orrin::AlgIdParamsDh params;
    params.setP(dhKey().getParams().getP());
    params.setG(dhKey().getParams().getG());
    if (withLength)
        params.setPrivateValueLength(160);
    orrin::Pkcs8PrivateKey pkcs8;
    pkcs8.setPrivateKeyAlgorithm(orrin::AlgId(orrin::AlgId::DH_KEY_AGREEMENT, params.toDer()));
    // The X9.42 key's private value is reused, so the tests can take the expected x from dhKey().
    pkcs8.setPrivateKey(dhKey().getPrivateKey().toDer());
    return pkcs8;
}

// Walks only the root's direct children, in order.
std::vector<std::string> childNames(const PrintingTreeNodePtr& root)
{
    std::vector<std::string> names;
    for (const PrintingTreeNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
        names.push_back(child->getName().c_str());
    return names;
}

// Returns the first direct child with that name, or null when there is none.
const PrintingTreeNode* child(const PrintingTreeNodePtr& root, const char* name)
{
    for (const PrintingTreeNode* node = root->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (node->getName() == name)
            return node;
    return nullptr;
}

// The private value shows nowhere in the tree.
void expectXHidden(const PrintingTreeNodePtr& root, const BigInt& x)
{
    // X must be present and must show the hidden marker text instead of its value.
    const PrintingTreeNode* node = child(root, "X");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(PrintingTreeNode::KIND_TEXT, node->getValueKind());
    EXPECT_EQ(Bytes(orrin::String(CipherKey::HIDDEN_VALUE)), node->getValue());
    const Bytes secret = x.toBeBytes();
    // No child's value may equal the big-endian bytes of x.
    for (const PrintingTreeNode* n = root->getFirstChild(); n != nullptr; n = n->getNextSibling())
        EXPECT_NE(secret, n->getValue()) << n->getName().c_str();
}

TEST(RawDsaPrivateCipherKey, DescribesExportsAndClones)
{
    const orrin::RawDsaPrivateCipherKey key(dsaKey());
    EXPECT_EQ(CipherKey::DSA_PRIVATE, key.getKeyType());
    EXPECT_TRUE(key.isExportable() && key.hasFlagA() && key.hasFlagB());
    const Bytes exported = key.exportKey();
    // The export is the PKCS#8 DER of the generated key, held in secure memory.
    EXPECT_EQ(dsaKey().toPkcs8().toDer(), exported);
    EXPECT_TRUE(exported.isSecure());

    // The clone still matches the key's SPKI and reports the SPKI's public key id, and a duplicate
    // reports the same id as the original.
    const CipherKeyPtr copy = key.clone();
    const orrin::SubjectPublicKeyInfo spki = dsaKey().toSpki();
    EXPECT_TRUE(copy->matchesPublicKey(spki));
    EXPECT_EQ(spki.getPublicKeyId(), copy->getPublicKeyId());
    EXPECT_EQ(key.getPublicKeyId(), key.duplicate()->getPublicKeyId());
    // The DH key's SPKI does not match this DSA key.
    EXPECT_FALSE(key.matchesPublicKey(dhKey().toSpki()));

    // Loading the exported DER and exporting again gives the same bytes, and the public key id
    // survives the round trip.
    const orrin::RawDsaPrivateCipherKey loaded{orrin::Pkcs8PrivateKey(exported)};
    EXPECT_EQ(exported, loaded.exportKey());
    EXPECT_EQ(key.getPublicKeyId(), loaded.getPublicKeyId());
}

TEST(RawDsaPrivateCipherKey, PrintsThePublicNumbersOnly)
{
    const orrin::RawDsaPrivateCipherKey key(dsaKey());
    const PrintingTreeNodePtr root = key.makePrinting();
    EXPECT_EQ(std::string("PrivateKey"), root->getName().c_str());
    // Children come in the order X, P, Q, G.
    EXPECT_EQ(std::vector<std::string>({"X", "P", "Q", "G"}), childNames(root));
    expectXHidden(root, dsaKey().getPrivateKey().getX());
    // p and q have their top bit set: a leading 00 keeps them positive.
    const Bytes p = child(root, "P")->getValue();
    // The 1024-bit p takes 128 bytes plus the sign byte, giving 129; q's 160 bits likewise give 21
    // bytes.
    ASSERT_EQ(129u, p.length());
    EXPECT_EQ(0, p.data()[0]);
    EXPECT_EQ(dsaKey().getParams().getP().toBeBytes(), p);
    EXPECT_EQ(21u, child(root, "Q")->getValue().length());
}

TEST(RawDsaPrivateCipherKey, ForeignKeyAlgorithmIsRefused)
{
    // A DSA key whose algorithm id is switched to RSA, refused by both the constructor and the
    // setter.
    orrin::Pkcs8PrivateKey rsa = dsaKey().toPkcs8();
    rsa.setPrivateKeyAlgorithm(orrin::AlgId(orrin::AlgId::RSA));
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'DSA'.",
                [&] { orrin::RawDsaPrivateCipherKey key(rsa); });
    orrin::RawDsaPrivateCipherKey key(dsaKey());
    const Bytes before = key.exportKey();
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'DSA'.", [&] { key.setPrivateKey(rsa); });
    // A refused setPrivateKey leaves the previous key in place, byte for byte.
    EXPECT_EQ(before, key.exportKey());
}

TEST(RawDhPrivateCipherKey, X942KeyPrintsItsDomainParameters)
{
    const orrin::RawDhPrivateCipherKey key(dhKey().toPkcs8());
    EXPECT_EQ(CipherKey::DH_PRIVATE, key.getKeyType());
    EXPECT_EQ(dhKey().toPkcs8().toDer(), key.exportKey());
    EXPECT_TRUE(key.clone()->matchesPublicKey(dhKey().toSpki()));
    const PrintingTreeNodePtr root = key.makePrinting();
    // An X9.42 key lists Q, J and the validation seed and counter after P and G.
    EXPECT_EQ(std::vector<std::string>({"X", "P", "G", "Q", "J", "Seed", "PgenCounter"}), childNames(root));
    expectXHidden(root, dhKey().getPrivateKey().getX());
    const orrin::AlgIdParamsDhDomain& params = dhKey().getParams();
    EXPECT_EQ(params.getJ().toBeBytes(), child(root, "J")->getValue());
    // The seed is compared in unsigned form, without a sign byte, while J and the counter use the
    // signed form.
    EXPECT_EQ(params.getValidationParms().getSeed().toUnsignedBeBytes(), child(root, "Seed")->getValue());
    EXPECT_EQ(params.getValidationParms().getPgenCounter().toBeBytes(), child(root, "PgenCounter")->getValue());
}

TEST(RawDhPrivateCipherKey, Pkcs3KeyLoadsAndPrints)
{
    // Both PKCS#3 forms must export unchanged, and the PrivateValueLength child appears only when
    // the parameters carry it.
    for (bool withLength : {false, true}) {
        const orrin::RawDhPrivateCipherKey key(pkcs3Key(withLength));
        EXPECT_EQ(CipherKey::DH_PRIVATE, key.getKeyType());
        EXPECT_EQ(pkcs3Key(withLength).toDer(), key.exportKey());
        const PrintingTreeNodePtr root = key.makePrinting();
        std::vector<std::string> expected = {"X", "P", "G"};
        if (withLength)
            expected.push_back("PrivateValueLength");
        EXPECT_EQ(expected, childNames(root));
        expectXHidden(root, dhKey().getPrivateKey().getX());
        if (withLength) {
            const PrintingTreeNode* length = child(root, "PrivateValueLength");
            EXPECT_EQ(PrintingTreeNode::KIND_TEXT, length->getValueKind());
            // The length prints as decimal text, "160".
            EXPECT_EQ(Bytes(orrin::String("160")), length->getValue());
        }
    }
}

TEST(RawDhPrivateCipherKey, ForeignKeyAlgorithmIsRefusedAndChangesNothing)
{
    const orrin::Pkcs8PrivateKey dsa = dsaKey().toPkcs8();
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'Diffie-Hellman'.",
                [&] { orrin::RawDhPrivateCipherKey key(dsa); });
    orrin::RawDhPrivateCipherKey key(dhKey());
    const Bytes before = key.exportKey();
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'Diffie-Hellman'.",
                [&] { key.setPrivateKey(dsa); });
    // A dhPublicNumber key whose parameters do not decode.
    orrin::Pkcs8PrivateKey broken = dhKey().toPkcs8();
    // A dhPublicNumber algorithm id with no parameters fails to decode and raises MALFORMED_DATA.
    broken.setPrivateKeyAlgorithm(orrin::AlgId(orrin::AlgId::DH_PUBLIC_NUMBER));
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, nullptr, [&] { key.setPrivateKey(broken); });
    // After all three refusals the key still exports the same bytes and matches the same public
    // key.
    EXPECT_EQ(before, key.exportKey());
    EXPECT_TRUE(key.matchesPublicKey(dhKey().toSpki()));
}

TEST(RawDhPrivateCipherKey, FactoryMakesDsaAndDiffieHellmanKeys)
{
    const struct {
        const char* what;
        orrin::Pkcs8PrivateKey pkcs8;
        CipherKey::TYPE type;
    } cases[] = {
        {"dsa", dsaKey().toPkcs8(), CipherKey::DSA_PRIVATE},
        {"dhPublicNumber", dhKey().toPkcs8(), CipherKey::DH_PRIVATE},
        {"dhKeyAgreement", pkcs3Key(true), CipherKey::DH_PRIVATE},
    };
    for (const auto& c : cases) {
        // The factory picks the key class from the PKCS#8 algorithm id; dhPublicNumber and
        // dhKeyAgreement both lead to DH_PRIVATE.
        const CipherKeyPtr key = orrin::CipherKeyUtil::createCipherKeyByPkcs8(c.pkcs8);
        EXPECT_EQ(c.type, key->getKeyType()) << c.what;
        // Each created key must export exactly the PKCS#8 it was built from.
        EXPECT_EQ(c.pkcs8.toDer(), key->exportKey()) << c.what;
    }
}

// openssl reads the exported keys and derives the same public keys.
TEST(RawDsaPrivateCipherKey, OpensslReadsExportedKeys)
{
    if (!crypto_test::Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    // key.der and pub.der in this directory are overwritten for each case.
    test_support::TempDir dir;
    const orrin::RawDsaPrivateCipherKey dsa(dsaKey());
    const orrin::RawDhPrivateCipherKey dh(dhKey());
    const orrin::RawDhPrivateCipherKey pkcs3(pkcs3Key(false));
    const struct {
        const char* name;
        const CipherKey* key;
    } cases[] = {{"DSA", &dsa}, {"X9.42 DH", &dh}, {"PKCS#3 DH", &pkcs3}};
    for (const auto& c : cases) {
        dsa_dh_test::writeFile(dir.file("key.der"), c.key->exportKey());
        // openssl derives the public key from our exported private key, and our key must match
        // that SPKI.
        const outside_tool::Run run = outside_tool::runCommand("openssl pkey -inform DER -in " + dir.file("key.der") +
                                                                   " -pubout -outform DER -out " + dir.file("pub.der"),
                                                               "");
        ASSERT_EQ(0, run.status) << c.name << ": " << run.error;
        const Bytes theirs = dsa_dh_test::readFile(dir.file("pub.der"));
        EXPECT_TRUE(c.key->matchesPublicKey(orrin::SubjectPublicKeyInfo(theirs))) << c.name;
    }
}

} // namespace
