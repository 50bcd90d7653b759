// A symmetric key: how it describes itself, and that its keyed hasher,
// reached through the process selector, is the HMAC-SHA1 openssl computes.

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using namespace orrin;
using crypto_test::Data;
using crypto_test::hex;
using test_support::expectRaise;

namespace {

// Copies the test data into Bytes, narrowing its size to uint32_t.
Bytes toBytes(const Data& d)
{
    return Bytes(d.data(), static_cast<uint32_t>(d.size()));
}

std::string opensslHmacSha1(const Data& key, const Data& message)
{
    // The key is given as hex so that any byte value passes through the command line, and the
    // message is fed through standard input.
    std::string out = outside_tool::run("openssl mac -digest SHA1 -macopt hexkey:" + hex(key) + " HMAC",
                                        std::string(message.begin(), message.end()));
    // Whitespace is stripped and the text lowercased so that the digest compares with hex()
    // output.
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
              out.end());
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

// A 16-byte key reports its size as "128 bits" and has one KeyData child that shows neither the
// raw key nor its hex. A symmetric key has no public key identifier.
TEST(RawSymmetricCipherKey, DescribesItselfWithoutShowingTheKey)
{
    const Data material = crypto_test::randomData(16);
    RawSymmetricCipherKey key(toBytes(material));
    EXPECT_EQ(CipherKey::SYMMETRIC, key.getKeyType());
    EXPECT_TRUE(key.isExportable());
    EXPECT_TRUE(key.hasFlagA());
    EXPECT_TRUE(key.hasFlagB());
    EXPECT_EQ(toBytes(material), key.exportKey());
    EXPECT_TRUE(key.exportKey().isSecure());

    PrintingTreeNodePtr tree = key.makePrinting();
    EXPECT_EQ(String("SymmetricKey"), tree->getName());
    EXPECT_EQ(PrintingTreeNode::KIND_TEXT, tree->getValueKind());
    EXPECT_EQ(Bytes(String("128 bits")), tree->getValue());
    PrintingTreeNode* child = tree->getFirstChild();
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(String("KeyData"), child->getName());
    EXPECT_EQ(nullptr, child->getNextSibling());
    const std::string shown(reinterpret_cast<const char*>(child->getValue().data()), child->getValue().length());
    // Both the raw bytes and their hex are searched, so neither form of the key may appear in the
    // printed value.
    EXPECT_EQ(std::string::npos, shown.find(std::string(material.begin(), material.end())));
    EXPECT_EQ(std::string::npos, shown.find(hex(material)));

    expectRaise(ErrorCode::UNSUPPORTED_METHOD, "Unable to make PublicKeyId from Symmetric Key.",
                [&] { key.getPublicKeyId(); });
}

TEST(RawSymmetricCipherKey, CopiesAreDistinctAndEqualAndSetKeyDataReplaces)
{
    const Data first = crypto_test::randomData(24);
    RawSymmetricCipherKey key(toBytes(first));
    // clone and duplicate each give a separate object, checked by address, with the same key bytes
    // and type.
    for (CipherKeyPtr copy : {key.clone(), key.duplicate()}) {
        EXPECT_NE(static_cast<CipherKey*>(&key), copy.peek());
        EXPECT_EQ(key.exportKey(), copy->exportKey());
        EXPECT_EQ(CipherKey::SYMMETRIC, copy->getKeyType());
    }
    const Data second = crypto_test::randomData(5);
    key.setKeyData(toBytes(second));
    EXPECT_EQ(toBytes(second), key.exportKey());
    // The printing is recomputed from the replaced key: 5 bytes times 8 gives "40 bits".
    EXPECT_EQ(Bytes(String("40 bits")), key.makePrinting()->getValue());
}

TEST(RawSymmetricCipherKey, KeyedHasherIsHmacSha1AsOpensslComputesIt)
{
    // This test needs the openssl binary at this path.
    REQUIRE_PROGRAM("/usr/bin/openssl");
    // A key shorter than the block, and one longer (hashed first).
    for (size_t keyLength : {size_t(20), size_t(100)}) {
        const Data material = crypto_test::randomData(keyLength);
        // The message length is random below 500 and can be zero.
        const Data message = crypto_test::randomData(crypto_test::randomBelow(500));
        const std::string expected = opensslHmacSha1(material, message);
        // On failure the key hex is printed, so a failing random case can be rerun.
        SCOPED_TRACE(hex(material));
        RawSymmetricCipherKey key(toBytes(material));
        // Both HMAC-SHA1 identifiers give the same code.
        for (AlgId::ALG alg : {AlgId::HMAC_WITH_SHA1, AlgId::HMAC_WITH_SHA1_2}) {
            HasherPtr mac = key.getKeyedHasher(AlgId(alg));
            EXPECT_EQ(expected, hex(mac->computeToBytes(message.data(), static_cast<uint32_t>(message.size()))));
        }
    }
}

// The create methods answer null when no service fits the identifier, and the get methods raise
// NOT_FOUND with a service-specific text.
TEST(RawSymmetricCipherKey, ServicesNobodyOffersAnswerEmptyOrNotFound)
{
    RawSymmetricCipherKey key(toBytes(crypto_test::randomData(16)));
    const AlgId rsa(AlgId::RSA);
    EXPECT_TRUE(key.createSigner(rsa).isNull());
    expectRaise(ErrorCode::NOT_FOUND, "Signing service is not found.", [&] { key.getSigner(rsa); });
    // A digest identifier is no keyed-hash identifier.
    EXPECT_TRUE(key.createKeyedHasher(AlgId(AlgId::SHA1)).isNull());
    expectRaise(ErrorCode::NOT_FOUND, "KeyedHash service is not found.", [&] { key.getKeyedHasher(AlgId(AlgId::SHA1)); });
}
