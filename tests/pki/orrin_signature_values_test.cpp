// The two structures of signatures: the DigestInfo that PKCS#1 v1.5 signs
// and the Dss-Sig-Value of DSA; their DER and the messages of malformed
// input.

#include "orrin_alg_id.h"
#include "orrin_dss_sig_value.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs7_digest_info.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::BigInt;
using orrin::DssSigValue;
using orrin::Pkcs7DigestInfo;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

// Twenty octets, a SHA-1 digest's length, hence the 04 14 in front of it.
const std::string DIGEST = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13";

TEST(Pkcs7DigestInfo, Sha1PrefixOfPkcs1)
{
    Pkcs7DigestInfo info;
    info.setDigestAlgorithm(AlgId(AlgId::SHA1));
    info.setDigest(bytesOf(DIGEST));
    // Length 0x21 = 33: the AlgorithmIdentifier 30 09 plus 9 content octets is 11, and the OCTET
    // STRING 04 14 plus 20 is 22.
    const std::string der = "30 21 30 09 06 05 2B 0E 03 02 1A 05 00 04 14 " + DIGEST;
    EXPECT_EQ(hexOf(info.toDer()), der);

    Pkcs7DigestInfo decoded;
    decoded.fromBer(bytesOf(der));
    EXPECT_EQ(decoded.getDigestAlgorithm().getAlg(), AlgId::SHA1);
    EXPECT_EQ(hexOf(decoded.getDigest()), DIGEST);
}

TEST(Pkcs7DigestInfo, AbsentParametersStayAbsent)
{
    // Without the NULL the AlgorithmIdentifier is 30 07 (9 octets), so the whole is 9 + 22 = 31 =
    // 0x1F; writing must not add the NULL back.
    const std::string der = "30 1F 30 07 06 05 2B 0E 03 02 1A 04 14 " + DIGEST;
    Pkcs7DigestInfo info;
    info.fromBer(bytesOf(der));
    EXPECT_FALSE(info.getDigestAlgorithm().hasParams());
    EXPECT_EQ(hexOf(info.toDer()), der);
}

TEST(Pkcs7DigestInfo, MalformedInputIsRefused)
{
    struct Case {
        std::string der;
        uint32_t code;
        const char* message;
    };
    const char* invalid = "Invalid Pkcs7DigestInfo.";
    // In order: no digest; a BIT STRING for the digest; an extra NULL after it (0x23 = 33 + 2); no
    // AlgorithmIdentifier at all; an empty SEQUENCE; one octet after the SEQUENCE, which is the
    // parser's own ASN1_MALFORMED.
    const Case cases[] = {
        {"30 0B 30 09 06 05 2B 0E 03 02 1A 05 00", ErrorCode::MALFORMED_DATA, invalid},
        {"30 21 30 09 06 05 2B 0E 03 02 1A 05 00 03 14 " + DIGEST, ErrorCode::MALFORMED_DATA, invalid},
        {"30 23 30 09 06 05 2B 0E 03 02 1A 05 00 04 14 " + DIGEST + " 05 00", ErrorCode::MALFORMED_DATA, invalid},
        {"30 18 04 16 " + DIGEST + " 00 00", ErrorCode::MALFORMED_DATA, invalid},
        {"30 00", ErrorCode::MALFORMED_DATA, invalid},
        {"30 21 30 09 06 05 2B 0E 03 02 1A 05 00 04 14 " + DIGEST + " 00", ErrorCode::ASN1_MALFORMED,
         "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.message, [&] { Pkcs7DigestInfo().fromBer(bytesOf(c.der)); });
    }
}

TEST(DssSigValue, EncodesRAndSAsPositiveIntegers)
{
    DssSigValue value;
    value.setR(BigInt(1));
    value.setS(BigInt(128));
    // 128 is 0x80 with the top bit set, so a 00 octet keeps it positive; length 7 = 3 for r plus 4
    // for s.
    EXPECT_EQ(hexOf(value.toDer()), "30 07 02 01 01 02 02 00 80");
    const DssSigValue decoded(bytesOf("30 07 02 01 01 02 02 00 80"));
    EXPECT_EQ(decoded.getR().compare(BigInt(1)), 0);
    EXPECT_EQ(decoded.getS().compare(BigInt(128)), 0);
    // A default value encodes both r and s as INTEGER 0.
    EXPECT_EQ(hexOf(DssSigValue().toDer()), "30 06 02 01 00 02 01 00");
}

TEST(DssSigValue, MalformedInputIsRefused)
{
    struct Case {
        const char* der;
        uint32_t code;
        const char* message;
    };
    const char* invalid = "Invalid Dss-Sig-Value.";
    // In order: a third INTEGER; no INTEGERs; only r; a SET tag; an OCTET STRING for s; one octet
    // after the SEQUENCE.
    const Case cases[] = {
        {"30 0A 02 01 01 02 02 00 80 02 01 05", ErrorCode::MALFORMED_DATA, invalid},
        {"30 00", ErrorCode::MALFORMED_DATA, invalid},
        {"30 03 02 01 01", ErrorCode::MALFORMED_DATA, invalid},
        {"31 07 02 01 01 02 02 00 80", ErrorCode::MALFORMED_DATA, invalid},
        {"30 07 02 01 01 04 02 00 80", ErrorCode::MALFORMED_DATA, invalid},
        {"30 07 02 01 01 02 02 00 80 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.message, [&] { DssSigValue value(bytesOf(c.der)); });
    }
}

} // namespace
