// PKCS#8 PrivateKeyInfo: its DER with and without attributes, the version
// kept as read, the secure marks of the key octets, and the messages of
// malformed input.

#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_x501_attribute.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::Pkcs8PrivateKey;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

const std::string RSA_ALG = "30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00";
// Two attributes, 2.5.4.10 = "B" and 2.5.4.3 = "A": the second sorts first.
const std::string ATTRIBUTE_O = "30 0A 06 03 55 04 0A 31 03 0C 01 42";
const std::string ATTRIBUTE_CN = "30 0A 06 03 55 04 03 31 03 0C 01 41";

// SEQUENCE { INTEGER version, rsa NULL, OCTET STRING 01 02 03, tail }.
std::string keyInfo(const std::string& version, const std::string& tail = "")
{
    const std::string body = "02 01 " + version + " " + RSA_ALG + " 04 03 01 02 03" + (tail.empty() ? "" : " " + tail);
    char header[8];
    std::snprintf(header, sizeof header, "30 %02X ", static_cast<unsigned>(asn1_test::octets(body).size()));
    return header + body;
}

TEST(Pkcs8PrivateKey, WithoutAttributes)
{
    Pkcs8PrivateKey key;
    key.fromBer(bytesOf(keyInfo("00")));
    EXPECT_EQ(key.getVersion(), 0u);
    EXPECT_EQ(key.getPrivateKeyAlgorithm().getAlg(), AlgId::RSA);
    EXPECT_EQ(hexOf(key.getPrivateKey()), "01 02 03");
    EXPECT_FALSE(key.hasFields(Pkcs8PrivateKey::FLAG_ATTRIBUTES));
    EXPECT_EQ(hexOf(key.toDer()), keyInfo("00"));

    const Pkcs8PrivateKey built(AlgId(AlgId::RSA), bytesOf("01 02 03"));
    EXPECT_EQ(hexOf(built.toDer()), keyInfo("00"));
}

TEST(Pkcs8PrivateKey, VersionIsKeptUnchecked)
{
    const Pkcs8PrivateKey key(bytesOf(keyInfo("01")));
    EXPECT_EQ(key.getVersion(), 1u);
    EXPECT_EQ(hexOf(key.toDer()), keyInfo("01"));
}

TEST(Pkcs8PrivateKey, AttributesComeBackInDerOrder)
{
    const std::string given = keyInfo("00", "A0 18 " + ATTRIBUTE_O + " " + ATTRIBUTE_CN);
    const std::string sorted = keyInfo("00", "A0 18 " + ATTRIBUTE_CN + " " + ATTRIBUTE_O);
    const Pkcs8PrivateKey key(bytesOf(given));
    ASSERT_TRUE(key.hasFields(Pkcs8PrivateKey::FLAG_ATTRIBUTES));
    EXPECT_EQ(key.getAttributes().size(), 2u);
    EXPECT_EQ(hexOf(key.toDer()), sorted);
    const Pkcs8PrivateKey copy(key);
    EXPECT_EQ(hexOf(copy.toDer()), sorted);
    Pkcs8PrivateKey assigned;
    assigned = key;
    EXPECT_EQ(hexOf(assigned.toDer()), sorted);

    // An empty [0] is present and written back as such.
    const Pkcs8PrivateKey empty(bytesOf(keyInfo("00", "A0 00")));
    EXPECT_TRUE(empty.hasFields(Pkcs8PrivateKey::FLAG_ATTRIBUTES));
    EXPECT_EQ(hexOf(empty.toDer()), keyInfo("00", "A0 00"));

    // Decoding a key without attributes forgets the earlier ones.
    assigned.fromBer(bytesOf(keyInfo("00")));
    EXPECT_FALSE(assigned.hasFields(Pkcs8PrivateKey::FLAG_ATTRIBUTES));
    EXPECT_TRUE(assigned.getAttributes().empty());
    EXPECT_EQ(hexOf(assigned.toDer()), keyInfo("00"));
    EXPECT_EQ(hexOf(key.toDer()), sorted);
}

TEST(Pkcs8PrivateKey, AttributesSetAndCleared)
{
    Pkcs8PrivateKey key(AlgId(AlgId::RSA), bytesOf("01 02 03"));
    orrin::X501Attribute attribute;
    attribute.fromBer(bytesOf(ATTRIBUTE_O));
    orrin::X501Attributes attributes;
    attributes.add(attribute);
    key.setAttributes(attributes);
    EXPECT_EQ(hexOf(key.toDer()), keyInfo("00", "A0 0C " + ATTRIBUTE_O));
    key.clearAttributes();
    EXPECT_EQ(hexOf(key.toDer()), keyInfo("00"));
}

TEST(Pkcs8PrivateKey, KeyOctetsAndEncodingAreSecure)
{
    const Pkcs8PrivateKey decoded(bytesOf(keyInfo("00")));
    EXPECT_TRUE(decoded.getPrivateKey().isSecure());
    EXPECT_TRUE(decoded.toDer().isSecure());
    Pkcs8PrivateKey set;
    set.setPrivateKeyAlgorithm(AlgId(AlgId::RSA));
    set.setPrivateKey(bytesOf("01 02 03"));
    EXPECT_TRUE(set.getPrivateKey().isSecure());
    EXPECT_TRUE(set.toDer().isSecure());
}

TEST(Pkcs8PrivateKey, MalformedInputIsRefused)
{
    struct Case {
        std::string der;
        uint32_t code;
        const char* message;
    };
    const char* invalid = "Invalid PKCS#8 private key.";
    const Case cases[] = {
        // the [1] public key of a version-2 OneAsymmetricKey
        {keyInfo("01", "81 02 00 AA"), ErrorCode::MALFORMED_DATA, invalid},
        {keyInfo("01", "A1 02 05 00"), ErrorCode::MALFORMED_DATA, invalid},
        // attributes, then the public key
        {keyInfo("01", "A0 0C " + ATTRIBUTE_O + " 81 02 00 AA"), ErrorCode::MALFORMED_DATA, invalid},
        // a primitive [0], and a [0] that is not a SET OF Attribute
        {keyInfo("00", "80 00"), ErrorCode::MALFORMED_DATA, invalid},
        {keyInfo("00", "A0 02 05 00"), ErrorCode::MALFORMED_DATA, invalid},
        // no key octets; a BIT STRING in their place
        {"30 12 02 01 00 " + RSA_ALG, ErrorCode::MALFORMED_DATA, invalid},
        {"30 17 02 01 00 " + RSA_ALG + " 03 03 00 02 03", ErrorCode::MALFORMED_DATA, invalid},
        // a broken AlgorithmIdentifier
        {"30 0C 02 01 00 30 02 05 00 04 03 01 02 03", ErrorCode::MALFORMED_DATA, invalid},
        // a version beyond 32 bits, and a negative one
        {"30 1B 02 05 01 00 00 00 00 " + RSA_ALG + " 04 03 01 02 03", ErrorCode::MALFORMED_DATA, invalid},
        {keyInfo("FF"), ErrorCode::MALFORMED_DATA, invalid},
        {keyInfo("00") + " 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.message, [&] { Pkcs8PrivateKey key(bytesOf(c.der)); });
    }
}

} // namespace
