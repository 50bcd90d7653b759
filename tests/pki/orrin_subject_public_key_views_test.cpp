// The typed public keys behind a SubjectPublicKeyInfo: the DSA and
// Diffie-Hellman public values, the three views that check the algorithm
// before decoding, and the size and description of a key.

#include "orrin_alg_id.h"
#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_dh_public_key.h"
#include "orrin_dsa_public_key.h"
#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_rsa_subject_public_key_info.h"
#include "orrin_spki_util.h"
#include "orrin_subject_public_key_info.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::BigInt;
using orrin::Bytes;
using orrin::SpkiUtil;
using orrin::SubjectPublicKeyInfo;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

// The same three numbers are listed in a different order in each structure: DSS-params are p, q,
// g, and DH DomainParameters are p, g, q. A getter that read the wrong position would return a
// wrong value.
const std::string DSS_PARMS = "30 09 02 01 17 02 01 0B 02 01 04";      // p = 23, q = 11, g = 4
const std::string DH_DOMAIN = "30 09 02 01 17 02 01 04 02 01 0B";      // p = 23, g = 4, q = 11
const std::string RSA_KEY = "30 09 02 02 00 C5 02 03 01 00 01";       // n = 197, e = 65537

// Builds an SPKI directly from an algorithm and key octets, so the views are tested without a DER
// round trip of the outer structure.
SubjectPublicKeyInfo spkiOf(const AlgId& algorithm, const Bytes& key)
{
    SubjectPublicKeyInfo spki;
    spki.setAlgorithm(algorithm);
    spki.setSubjectPublicKey(key);
    return spki;
}

std::string dec(const BigInt& value)
{
    // toString gives the decimal digits; the tests compare them as std::string.
    return value.toString().c_str();
}

// A modulus of `octets` bytes whose first octet is `first`.
Bytes rsaKeyOfModulus(uint8_t first, uint32_t octets)
{
    // Every octet after the first is 0xA5, so only `first` sets the top bits. With first = 0x01
    // and 256 octets, the modulus has 2041 significant bits.
    std::vector<uint8_t> magnitude(octets, 0xA5);
    magnitude[0] = first;
    orrin::Pkcs1RsaPublicKey key;
    BigInt modulus;
    // The magnitude is read as unsigned big-endian, so a first octet of 0xC1 still gives a
    // positive modulus; toDer then adds the 00 sign octet.
    modulus.setUnsignedBeBytes(magnitude.data(), octets);
    key.setModulus(modulus);
    key.setPublicExponent(BigInt(65537));
    return key.toDer();
}

TEST(DsaAndDhPublicKey, BareIntegerOfY)
{
    orrin::DsaPublicKey dsa;
    dsa.setY(BigInt(0x80));
    // A DSA or DH public key is a bare INTEGER with no SEQUENCE around it; 0x80 needs a 00 pad to
    // stay positive.
    EXPECT_EQ(hexOf(dsa.toDer()), "02 02 00 80");
    EXPECT_EQ(dec(orrin::DsaPublicKey(bytesOf("02 02 00 80")).getY()), "128");
    orrin::DhPublicKey dh;
    dh.setY(BigInt(18));
    EXPECT_EQ(hexOf(dh.toDer()), "02 01 12");
    EXPECT_EQ(dec(orrin::DhPublicKey(bytesOf("02 01 12")).getY()), "18");
    EXPECT_EQ(hexOf(orrin::DhPublicKey().toDer()), "02 01 00");
}

TEST(DsaAndDhPublicKey, MalformedInputIsRefused)
{
    struct Case {
        const char* der;
        uint32_t code;
        const char* dsaMessage;
        const char* dhMessage;
    };
    // The cases are: a SEQUENCE around the INTEGER, an OCTET STRING, a zero-length INTEGER, a
    // length of 2 with one octet, empty input, and a trailing octet. The same input fails the same
    // way for both key types; only the message names the type.
    const Case cases[] = {
        {"30 03 02 01 12", ErrorCode::MALFORMED_DATA, "Invalid DSA public key.", "Invalid Diffie-Hellman public key."},
        {"04 01 12", ErrorCode::MALFORMED_DATA, "Invalid DSA public key.", "Invalid Diffie-Hellman public key."},
        {"02 00", ErrorCode::MALFORMED_DATA, "Invalid DSA public key.", "Invalid Diffie-Hellman public key."},
        {"02 02 12", ErrorCode::MALFORMED_DATA, "Invalid DSA public key.", "Invalid Diffie-Hellman public key."},
        {"", ErrorCode::MALFORMED_DATA, "Invalid DSA public key.", "Invalid Diffie-Hellman public key."},
        {"02 01 12 00", ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1", "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.der);
        expectRaise(c.code, c.dsaMessage, [&] { orrin::DsaPublicKey key(bytesOf(c.der)); });
        expectRaise(c.code, c.dhMessage, [&] { orrin::DhPublicKey key(bytesOf(c.der)); });
    }
}

TEST(SubjectPublicKeyViews, DecodeParametersAndKey)
{
    // The views decode the parameters and key in their constructor from an already built SPKI.
    const orrin::RsaSubjectPublicKeyInfo rsa(spkiOf(AlgId(AlgId::RSA), bytesOf(RSA_KEY)));
    EXPECT_EQ(dec(rsa.getPublicKey().getModulus()), "197");
    EXPECT_EQ(dec(rsa.getPublicKey().getPublicExponent()), "65537");
    // Absent parameters are as good as NULL for RSA.
    const orrin::RsaSubjectPublicKeyInfo absent(spkiOf(AlgId(AlgId::RSA, Bytes()), bytesOf(RSA_KEY)));
    EXPECT_EQ(dec(absent.getPublicKey().getModulus()), "197");

    // DSS-params come from the AlgorithmIdentifier parameters, and y from the key octets.
    const orrin::DsaSubjectPublicKeyInfo dsa(spkiOf(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), bytesOf("02 01 12")));
    EXPECT_EQ(dec(dsa.getParams().getP()), "23");
    EXPECT_EQ(dec(dsa.getParams().getQ()), "11");
    EXPECT_EQ(dec(dsa.getParams().getG()), "4");
    EXPECT_EQ(dec(dsa.getPublicKey().getY()), "18");

    const orrin::Dh2SubjectPublicKeyInfo dh(
        spkiOf(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), bytesOf("02 01 12")));
    EXPECT_EQ(dec(dh.getParams().getP()), "23");
    EXPECT_EQ(dec(dh.getParams().getG()), "4");
    EXPECT_EQ(dec(dh.getParams().getQ()), "11");
    EXPECT_EQ(dec(dh.getPublicKey().getY()), "18");
}

TEST(SubjectPublicKeyViews, ForeignAlgorithmIsRefusedBeforeDecoding)
{
    const SubjectPublicKeyInfo dsaKey = spkiOf(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), bytesOf("02 01 12"));
    const SubjectPublicKeyInfo pkcs3Key = spkiOf(AlgId(AlgId::DH_KEY_AGREEMENT), bytesOf("02 01 12"));
    const SubjectPublicKeyInfo rsaKey = spkiOf(AlgId(AlgId::RSA), bytesOf(RSA_KEY));

    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'RSA'.",
                [&] { orrin::RsaSubjectPublicKeyInfo view(dsaKey); });

    // The view is first filled with a valid DSA key. A refused fromSpki afterwards leaves that
    // content in place, as the next two checks show.
    orrin::DsaSubjectPublicKeyInfo dsa(dsaKey);
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'DSA'.", [&] { dsa.fromSpki(rsaKey); });
    EXPECT_EQ(dec(dsa.getPublicKey().getY()), "18");
    EXPECT_EQ(dec(dsa.getParams().getP()), "23");

    // DH_KEY_AGREEMENT is a different algorithm from DH_PUBLIC_NUMBER, so the X9.42 view refuses
    // it even though the key octets would decode.
    orrin::Dh2SubjectPublicKeyInfo dh;
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'X.942 Diffie-Hellman'.",
                [&] { dh.fromSpki(pkcs3Key); });
}

TEST(SubjectPublicKeyViews, ErrorsOfTheInnerStructuresPassUnchanged)
{
    struct Case {
        const char* what;
        std::function<void()> decode;
        const char* message;
    };
    // Each case passes the algorithm check, so its failure comes from decoding the parameters or
    // the key. That error must come out as it is, not as the INVALID_ARGUMENT of a wrong
    // algorithm.
    const Case cases[] = {
        {"RSA with INTEGER parameters",
         [] { orrin::RsaSubjectPublicKeyInfo(spkiOf(AlgId(AlgId::RSA, bytesOf("02 01 00")), bytesOf(RSA_KEY))); },
         "Invalid RSA AlgorithmIdParameter"},
        {"RSA key that is not an RSAPublicKey",
         [] { orrin::RsaSubjectPublicKeyInfo(spkiOf(AlgId(AlgId::RSA), bytesOf("02 01 12"))); },
         "Invalid PKCS#1 public key."},
        {"DSA without parameters",
         [] { orrin::DsaSubjectPublicKeyInfo(spkiOf(AlgId(AlgId::DSA, Bytes()), bytesOf("02 01 12"))); },
         "Invalid DSS-params."},
        {"DSA key that is not an INTEGER",
         [] { orrin::DsaSubjectPublicKeyInfo(spkiOf(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), bytesOf(RSA_KEY))); },
         "Invalid DSA public key."},
        {"X9.42 with PKCS#3 parameters",
         [] {
             // These parameters hold only two INTEGERs (p and g), so they do not form the
             // three-element DomainParameters the X9.42 view decodes.
             orrin::Dh2SubjectPublicKeyInfo(
                 spkiOf(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf("30 06 02 01 17 02 01 04")), bytesOf("02 01 12")));
         },
         "Invalid DomainParameters."},
        {"X9.42 key with trailing octets",
         [] {
             orrin::Dh2SubjectPublicKeyInfo(
                 spkiOf(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), bytesOf("02 01 12 00")));
         },
         "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // failureOf runs the lambda and records the code and message it raised; a code of zero
        // would mean nothing was raised.
        const asn1_test::Failure failure = asn1_test::failureOf(c.decode);
        EXPECT_NE(failure.code, 0u);
        EXPECT_NE(failure.code, ErrorCode::INVALID_ARGUMENT);
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST(SpkiUtil, SizeAndDescriptionOfKeys)
{
    struct Case {
        const char* what;
        SubjectPublicKeyInfo spki;
        uint32_t bits;
        const char* description;
    };
    const std::vector<uint8_t> twenty(20, 0x11);
    const std::vector<uint8_t> thirtyThree(33, 0x22);
    // Bits count whole octets of the value without its sign octet. "00 FF 01" reports 16, and the
    // 17-bit value 01 00 00 reports 24. For keys that are not decoded, the description ends in
    // "?". By these cases, 20 octets report 128 bits and 33 octets report 256.
    const Case cases[] = {
        {"2048-bit modulus", spkiOf(AlgId(AlgId::RSA), rsaKeyOfModulus(0xC1, 256)), 2048, "RSA 2048 bits"},
        {"2041-bit modulus counts whole bytes", spkiOf(AlgId(AlgId::RSA), rsaKeyOfModulus(0x01, 256)), 2048,
         "RSA 2048 bits"},
        {"DSA value", spkiOf(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), bytesOf("02 03 00 FF 01")), 16, "DSA 16 bits"},
        {"X9.42 value", spkiOf(AlgId(AlgId::DH_PUBLIC_NUMBER), bytesOf("02 01 12")), 8, "X942 DH 8 bits"},
        {"PKCS#3 value", spkiOf(AlgId(AlgId::DH_KEY_AGREEMENT), bytesOf("02 03 01 00 00")), 24, "PKCS DH 24 bits"},
        {"unknown OID", spkiOf(AlgId(), Bytes(twenty.data(), 20)), 128, "unknown 128 bits?"},
        {"known algorithm without a key name", spkiOf(AlgId(AlgId::SHA1), Bytes(thirtyThree.data(), 33)), 256,
         "sha1 256 bits?"},
        {"no key octets", spkiOf(AlgId(AlgId::SHA1), Bytes()), 0, "sha1 0 bits?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpkiUtil::getKeyBits(c.spki), c.bits);
        EXPECT_STREQ(SpkiUtil::describeKey(c.spki).c_str(), c.description);
    }
}

TEST(SpkiUtil, KeyThatDoesNotDecodeRaisesItsStructuresError)
{
    // Both the size and the description decode the key, so a key that does not fit its algorithm
    // raises that structure's own error.
    const SubjectPublicKeyInfo rsa = spkiOf(AlgId(AlgId::RSA), bytesOf("02 01 12"));
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid PKCS#1 public key.", [&] { SpkiUtil::getKeyBits(rsa); });
    const SubjectPublicKeyInfo dh = spkiOf(AlgId(AlgId::DH_KEY_AGREEMENT), bytesOf(RSA_KEY));
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid Diffie-Hellman public key.", [&] { SpkiUtil::describeKey(dh); });
}

} // namespace
