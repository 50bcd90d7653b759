// The PKCS#1 RSA private key: its DER, the version carried through, the
// copies that share one record, and the secure marks of the private parts.

#include "orrin_error_codes.h"
#include "orrin_pkcs1_rsa_private_key.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::BigInt;
using orrin::Pkcs1RsaPrivateKey;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

// The toy key p = 61, q = 53: n = 3233, e = 17, d = 2753, dP = 53, dQ = 49,
// qInv = 38.
std::string toyKey(const std::string& version, const std::string& tail = "")
{
    // Builds an RSAPrivateKey SEQUENCE around the toy numbers, with the given version octet and an
    // optional tail of further elements. With version 00 and no tail the body is 3+4+3+4+3+3+3+3+3
    // = 29 octets, so the result opens with 30 1D.
    const std::string body = "02 01 " + version +
                             " 02 02 0C A1 02 01 11 02 02 0A C1 02 01 3D 02 01 35 02 01 35 02 01 31 02 01 26" + tail;
    // The header has room only for a one-octet short-form length, so the body must stay below 128
    // octets. The multi-prime tail adds 13 octets, giving 42, which is written 30 2A.
    const size_t length = asn1_test::octets(body).size();
    char header[8];
    std::snprintf(header, sizeof header, "30 %02X ", static_cast<unsigned>(length));
    return header + body;
}

// Turns a BigInt into a std::string of decimal digits, so gtest can compare it with literals and
// print both sides on failure.
std::string dec(const BigInt& value)
{
    return value.toString().c_str();
}

TEST(Pkcs1RsaPrivateKey, DefaultKeyIsNineZeros)
{
    // A key with no values set encodes as nine INTEGER 0 of three octets each, 27 octets in all,
    // hence 30 1B. Decoding that text must give back the same DER.
    const Pkcs1RsaPrivateKey key;
    const std::string der = "30 1B 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00";
    EXPECT_EQ(hexOf(key.toDer()), der);
    Pkcs1RsaPrivateKey decoded;
    decoded.fromBer(bytesOf(der));
    EXPECT_EQ(hexOf(decoded.toDer()), der);
    EXPECT_EQ(dec(decoded.getCoefficient()), "0");
}

TEST(Pkcs1RsaPrivateKey, DecodesComponentsInOrderAndEncodesBack)
{
    // A version other than 0 is neither checked nor changed.
    for (const char* version : {"00", "05"}) {
        SCOPED_TRACE(version);
        // Both versions must encode back octet for octet, so the version is kept as decoded and
        // not rewritten to 0.
        const std::string der = toyKey(version);
        Pkcs1RsaPrivateKey key;
        key.fromBer(bytesOf(der));
        EXPECT_EQ(dec(key.getModulus()), "3233");
        EXPECT_EQ(dec(key.getPublicExponent()), "17");
        EXPECT_EQ(dec(key.getPrivateExponent()), "2753");
        EXPECT_EQ(dec(key.getPrime1()), "61");
        EXPECT_EQ(dec(key.getPrime2()), "53");
        EXPECT_EQ(dec(key.getExponent1()), "53");
        EXPECT_EQ(dec(key.getExponent2()), "49");
        EXPECT_EQ(dec(key.getCoefficient()), "38");
        EXPECT_EQ(hexOf(key.toDer()), der);
        // The public half carries only the modulus (4 octets) and the public exponent (3 octets),
        // so its body is 7 octets under 30 07.
        EXPECT_EQ(hexOf(key.toPublicKey().toDer()), "30 07 02 02 0C A1 02 01 11");
    }
}

TEST(Pkcs1RsaPrivateKey, SettersBuildTheSameDer)
{
    // Setting each field in turn must give exactly the DER of toyKey("00"), so a fresh key's
    // version is 0.
    Pkcs1RsaPrivateKey key;
    key.setModulus(BigInt(3233));
    key.setPublicExponent(BigInt(17));
    key.setPrivateExponent(BigInt(2753));
    key.setPrime1(BigInt(61));
    key.setPrime2(BigInt(53));
    key.setExponent1(BigInt(53));
    key.setExponent2(BigInt(49));
    key.setCoefficient(BigInt(38));
    EXPECT_EQ(hexOf(key.toDer()), toyKey("00"));
}

TEST(Pkcs1RsaPrivateKey, PrivatePartsAreSecure)
{
    Pkcs1RsaPrivateKey decoded;
    decoded.fromBer(bytesOf(toyKey("00")));
    Pkcs1RsaPrivateKey set;
    set.setModulus(BigInt(3233));
    set.setPublicExponent(BigInt(17));
    set.setPrivateExponent(BigInt(2753));
    set.setPrime1(BigInt(61));
    set.setPrime2(BigInt(53));
    set.setExponent1(BigInt(53));
    set.setExponent2(BigInt(49));
    set.setCoefficient(BigInt(38));
    // Both the decoded key and the key filled by setters are checked, since a private part can
    // enter by either path.
    for (const Pkcs1RsaPrivateKey* key : {&decoded, &set}) {
        // The modulus and the public exponent are public numbers and must not carry the secure
        // mark.
        EXPECT_FALSE(key->getModulus().getCore().isSecure());
        EXPECT_FALSE(key->getPublicExponent().getCore().isSecure());
        for (const BigInt* secret : {&key->getPrivateExponent(), &key->getPrime1(), &key->getPrime2(),
                                     &key->getExponent1(), &key->getExponent2(), &key->getCoefficient()}) {
            EXPECT_TRUE(secret->getCore().isSecure());
            // Every byte form of a private part stays secure too.
            EXPECT_TRUE(secret->toBeBytes().isSecure());
            EXPECT_TRUE(secret->toUnsignedBeBytes().isSecure());
        }
        // The whole DER contains the private parts, so it must be marked secure as well.
        EXPECT_TRUE(key->toDer().isSecure());
    }
}

TEST(Pkcs1RsaPrivateKey, CopiesNeverSeeEachOthersChanges)
{
    Pkcs1RsaPrivateKey original;
    original.fromBer(bytesOf(toyKey("00")));

    // The copy starts with the original's values. Changing one field of the copy must not reach
    // the original, and the copy's other fields stay as copied.
    Pkcs1RsaPrivateKey copy(original);
    copy.setPrime1(BigInt(67));
    EXPECT_EQ(dec(original.getPrime1()), "61");
    EXPECT_EQ(dec(copy.getPrime1()), "67");
    EXPECT_EQ(dec(copy.getPrime2()), "53");

    // A decode into a shared key leaves the other holder's values alone.
    Pkcs1RsaPrivateKey assigned;
    assigned = original;
    assigned.fromBer(bytesOf("30 1B 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00"));
    EXPECT_EQ(dec(assigned.getModulus()), "0");
    EXPECT_EQ(dec(original.getModulus()), "3233");
    EXPECT_EQ(hexOf(original.toDer()), toyKey("00"));

    const Pkcs1RsaPrivateKey& self = assigned;
    // Assigning a key to itself through a reference must keep its values, here the modulus 0 from
    // the last decode.
    assigned = self;
    EXPECT_EQ(dec(assigned.getModulus()), "0");
}

TEST(Pkcs1RsaPrivateKey, MalformedInputIsRefused)
{
    // OtherPrimeInfos of a multi-prime key: SEQUENCE { SEQUENCE { r, d, t } }.
    const std::string multiPrime = toyKey("01", " 30 0B 30 09 02 01 07 02 01 01 02 01 02");
    struct Case {
        std::string der;
        uint32_t code;
        const char* message;
    };
    // The cases are a multi-prime key (version 1 with OtherPrimeInfos), only eight INTEGERs under
    // 30 18, an OCTET STRING (04) in place of the last INTEGER, and a 5-octet version equal to
    // 2^32. These are refused with the key's own error, while a stray octet after a complete key
    // is refused by the ASN.1 layer with its own code.
    const Case cases[] = {
        {multiPrime, ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 private key."},
        {"30 18 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00", ErrorCode::MALFORMED_DATA,
         "Invalid PKCS#1 private key."},
        {"30 1B 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 04 01 00",
         ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 private key."},
        // a version beyond 32 bits
        {"30 1F 02 05 01 00 00 00 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00",
         ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 private key."},
        {toyKey("00") + " 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        Pkcs1RsaPrivateKey key;
        // Each case decodes into a fresh key, so a failed decode cannot carry over into the next
        // case.
        expectRaise(c.code, c.message, [&] { key.fromBer(bytesOf(c.der)); });
    }
}

} // namespace
