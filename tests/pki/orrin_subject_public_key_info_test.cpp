// Public-key information and the PKCS#1 RSA public key: their DER, the
// algorithm comparison of equals, the key identifier and the messages of
// malformed input.

#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_subject_public_key_info.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::BigInt;
using orrin::Pkcs1RsaPublicKey;
using orrin::SubjectPublicKeyInfo;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

// n = 0xC5 (a leading zero octet keeps it positive), e = 65537.
const std::string RSA_PUBLIC_KEY = "30 09 02 02 00 C5 02 03 01 00 01";
// The RSA AlgorithmIdentifier with NULL parameters (the trailing 05 00); RSA_ALG_ABSENT is the
// same without them, so its length 0x0B is two octets less than 0x0D.
const std::string RSA_ALG_NULL = "30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00";
const std::string RSA_ALG_ABSENT = "30 0B 06 09 2A 86 48 86 F7 0D 01 01 01";
// 0x1D = 29 octets: 15 for the AlgorithmIdentifier plus 14 for the BIT STRING, whose 0x0C = 12
// content octets are the unused-bits octet 00 followed by the 11 octets of RSA_PUBLIC_KEY.
const std::string RSA_SPKI = "30 1D " + RSA_ALG_NULL + " 03 0C 00 " + RSA_PUBLIC_KEY;

TEST(Pkcs1RsaPublicKey, EncodesAndDecodesModulusAndExponent)
{
    Pkcs1RsaPublicKey key;
    key.setModulus(BigInt(0xC5));
    key.setPublicExponent(BigInt(65537));
    // 0xC5 has its top bit set, so the modulus is written as 00 C5 to stay positive; 65537 is
    // written as 01 00 01.
    EXPECT_EQ(hexOf(key.toDer()), RSA_PUBLIC_KEY);

    const Pkcs1RsaPublicKey decoded(bytesOf(RSA_PUBLIC_KEY));
    EXPECT_EQ(decoded.getModulus().compare(BigInt(0xC5)), 0);
    EXPECT_EQ(decoded.getPublicExponent().compare(BigInt(65537)), 0);
    // A default key holds zero in both fields, and each zero is still written as a one-octet
    // INTEGER.
    EXPECT_EQ(hexOf(Pkcs1RsaPublicKey().toDer()), "30 06 02 01 00 02 01 00");
}

TEST(Pkcs1RsaPublicKey, MalformedInputIsRefused)
{
    struct Case {
        const char* der;
        uint32_t code;
        const char* message;
    };
    // The first five cases are defects inside the SEQUENCE: a third INTEGER, a missing exponent, a
    // SET tag (31), an OCTET STRING for the exponent, and an exponent length of 4 where only 3
    // octets are left. Only the octet after a complete key gets the ASN.1 code instead.
    const Case cases[] = {
        {"30 0C 02 02 00 C5 02 03 01 00 01 02 01 07", ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key."},
        {"30 04 02 02 00 C5", ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key."},
        {"31 09 02 02 00 C5 02 03 01 00 01", ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key."},
        {"30 09 02 02 00 C5 04 03 01 00 01", ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key."},
        {"30 09 02 02 00 C5 02 04 01 00 01", ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key."},
        {"30 09 02 02 00 C5 02 03 01 00 01 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.message, [&] { Pkcs1RsaPublicKey key(bytesOf(c.der)); });
    }
}

// setSubjectPublicKey takes the bare key octets; toDer adds the BIT STRING with zero unused bits,
// and AlgId(RSA) is written with NULL parameters, as RSA_SPKI shows.
TEST(SubjectPublicKeyInfo, RsaKeyWithNullParameters)
{
    SubjectPublicKeyInfo spki;
    spki.setAlgorithm(AlgId(AlgId::RSA));
    Pkcs1RsaPublicKey key;
    key.setModulus(BigInt(0xC5));
    key.setPublicExponent(BigInt(65537));
    spki.setSubjectPublicKey(key.toDer());
    EXPECT_EQ(hexOf(spki.toDer()), RSA_SPKI);

    const SubjectPublicKeyInfo decoded(bytesOf(RSA_SPKI));
    EXPECT_EQ(decoded.getAlgorithm().getAlg(), AlgId::RSA);
    EXPECT_EQ(hexOf(decoded.getSubjectPublicKey()), RSA_PUBLIC_KEY);
    // Equality is checked in both directions, because the SPKI built here and the decoded one
    // reached their state by different paths.
    EXPECT_TRUE(decoded.equals(spki));
    EXPECT_TRUE(spki.equals(decoded));
}

// 0x1B = 27 = 13 + 14: this is the RSA_SPKI layout without the two NULL octets.
TEST(SubjectPublicKeyInfo, AbsentParametersEqualNullAndStayAbsent)
{
    const std::string der = "30 1B " + RSA_ALG_ABSENT + " 03 0C 00 " + RSA_PUBLIC_KEY;
    const SubjectPublicKeyInfo absent(bytesOf(der));
    const SubjectPublicKeyInfo null(bytesOf(RSA_SPKI));
    EXPECT_FALSE(absent.getAlgorithm().hasParams());
    // For RSA, absent parameters compare equal to NULL, but the absence is kept: toDer writes the
    // input back without adding a NULL.
    EXPECT_TRUE(absent.equals(null));
    EXPECT_EQ(hexOf(absent.toDer()), der);
}

TEST(SubjectPublicKeyInfo, EqualsComparesAlgorithmAndKeyOctets)
{
    const SubjectPublicKeyInfo rsa(bytesOf(RSA_SPKI));
    // Each copy is changed in one way only. The equals checks below show that rsa itself stays
    // unchanged.
    SubjectPublicKeyInfo otherKey = rsa;
    otherKey.setSubjectPublicKey(bytesOf("30 09 02 02 00 C7 02 03 01 00 01"));
    SubjectPublicKeyInfo otherAlgorithm = rsa;
    otherAlgorithm.setAlgorithm(AlgId(AlgId::DSA));
    SubjectPublicKeyInfo otherParameters = rsa;
    // An INTEGER in place of NULL is a real difference in parameters, unlike the absent/NULL pair
    // above.
    otherParameters.setAlgorithm(AlgId(AlgId::RSA, bytesOf("02 01 00")));
    EXPECT_FALSE(rsa.equals(otherKey));
    EXPECT_FALSE(rsa.equals(otherAlgorithm));
    EXPECT_FALSE(rsa.equals(otherParameters));
    EXPECT_TRUE(rsa.equals(SubjectPublicKeyInfo(rsa)));
}

TEST(SubjectPublicKeyInfo, UnknownAlgorithmIsKept)
{
    // 1.3.101.112 (an OID outside the table) with a 3-octet key.
    const std::string der = "30 0C 30 05 06 03 2B 65 70 03 03 00 AA BB";
    // The algorithm is unknown, yet its OID is kept, so toDer reproduces the input octet for
    // octet. The key is "AA BB" because the unused-bits octet 00 is stripped.
    const SubjectPublicKeyInfo spki(bytesOf(der));
    EXPECT_EQ(spki.getAlgorithm().getAlg(), AlgId::UNKNOWN);
    EXPECT_EQ(hexOf(spki.getSubjectPublicKey()), "AA BB");
    EXPECT_EQ(hexOf(spki.toDer()), der);
}

TEST(SubjectPublicKeyInfo, MalformedInputIsRefused)
{
    struct Case {
        std::string der;
        uint32_t code;
        const char* message;
    };
    // Every defect at the SubjectPublicKeyInfo level, including one inside the
    // AlgorithmIdentifier, reports the SPKI message. Only octets after a complete structure report
    // the ASN.1 code. Here 0x1E asks for 30 octets where 29 follow.
    const Case cases[] = {
        // unused bits in the BIT STRING
        {"30 1D " + RSA_ALG_NULL + " 03 0C 01 " + RSA_PUBLIC_KEY, ErrorCode::MALFORMED_DATA,
         "Invalid SubjectPublicKeyInfo."},
        // an OCTET STRING in place of the BIT STRING
        {"30 1D " + RSA_ALG_NULL + " 04 0C 00 " + RSA_PUBLIC_KEY, ErrorCode::MALFORMED_DATA,
         "Invalid SubjectPublicKeyInfo."},
        // no key
        {"30 0F " + RSA_ALG_NULL, ErrorCode::MALFORMED_DATA, "Invalid SubjectPublicKeyInfo."},
        // a third element
        {"30 1F " + RSA_ALG_NULL + " 03 0C 00 " + RSA_PUBLIC_KEY + " 05 00", ErrorCode::MALFORMED_DATA,
         "Invalid SubjectPublicKeyInfo."},
        // a broken AlgorithmIdentifier: the inner message is replaced
        {"30 14 30 03 02 01 00 03 0C 00 " + RSA_PUBLIC_KEY, ErrorCode::MALFORMED_DATA,
         "Invalid SubjectPublicKeyInfo."},
        // the outer length runs past the input
        {"30 1E " + RSA_ALG_NULL + " 03 0C 00 " + RSA_PUBLIC_KEY, ErrorCode::MALFORMED_DATA,
         "Invalid SubjectPublicKeyInfo."},
        {RSA_SPKI + " 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.message, [&] { SubjectPublicKeyInfo spki(bytesOf(c.der)); });
    }
}

TEST(SubjectPublicKeyInfo, KeyIdentifierIsSha1OfTheKeyOctets)
{
    // SHA-1 of the empty string and of "abc" (FIPS 180 examples).
    EXPECT_EQ(hexOf(SubjectPublicKeyInfo().getPublicKeyId()),
              "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09");
    SubjectPublicKeyInfo spki(bytesOf(RSA_SPKI));
    // Replacing the key with "abc" changes the identifier to SHA-1("abc"). This shows the hash
    // covers the key octets alone, not the algorithm or the BIT STRING header.
    spki.setSubjectPublicKey(asn1_test::fromString("abc"));
    EXPECT_EQ(hexOf(spki.getPublicKeyId()), "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
}

TEST(SubjectPublicKeyInfo, DefaultHasNoAlgorithmToEncode)
{
    const SubjectPublicKeyInfo spki;
    EXPECT_EQ(spki.getAlgorithm().getAlg(), AlgId::UNKNOWN);
    EXPECT_EQ(spki.getSubjectPublicKey().length(), 0u);
    // A default SPKI decodes nothing and holds UNKNOWN with no key; encoding it fails with
    // NOT_FOUND rather than writing an empty algorithm.
    expectRaise(ErrorCode::NOT_FOUND, "Algorithm is not found.", [&] { spki.toDer(); });
}

} // namespace
